// Dialogs with picture buttons. A click on a button pushes its key; the
// engine returns as soon as any key is waiting, and the dialog decides on keys.
#pragma once
#include <cstdint>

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

}  // namespace vtx
