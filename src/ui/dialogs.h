// Dialogs with picture buttons. A click on a button pushes its key; the
// engine returns as soon as any key is waiting, and the dialog decides on keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/text.h"

namespace vtx {

struct DialogButton {
  int16_t key;                 // pushed when clicked (ASCII code, scan code 0)
  int16_t x, y;                // top-left corner, pixels
  int16_t width, height;       // the area that reacts to the pointer
  const Image* normalImage;    // drawn while not pressed
  const Image* pressedImage;   // drawn while held with the pointer on it
};

void RunButtonDialog(int n, const DialogButton* buttons);
// The "Caution!" question: returns 'y', 'n' or 27 (Esc). Leaves the dialog on
// the screen; the caller redraws.
int AskSaveChanges();

// Another question in the same dialog, with the same answers. The text is
// wrapped at spaces to the window's 29 characters a line, at most four lines;
// a word (a file name) longer than a line is shortened in its middle with
// '~'. Callers keep their questions short enough to fit.
int AskQuestion(const std::string& text);
std::vector<std::string> WrapQuestion(const std::string& text);
std::string ShortenInMiddle(const std::string& text, size_t width);

}  // namespace vtx
