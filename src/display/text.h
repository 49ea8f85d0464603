// Pictures, the 256-character font and text output at the shared pen.
#pragma once
#include <cstdint>

#include "display/screen.h"

namespace vtx {

constexpr int IMAGE_MAX_WIDTH = 42, IMAGE_MAX_HEIGHT = 30;
constexpr int GLYPH_WIDTH = 6, GLYPH_HEIGHT = 12;

// A picture: w x h colour bytes, row by row from the top. Colour 0 is skipped
// when drawn transparently. Storage is sized for the largest picture in use.
struct Image {
  uint8_t width;
  uint8_t height;
  uint8_t pixels[IMAGE_MAX_WIDTH * IMAGE_MAX_HEIGHT];
};
using Glyph = Image;  // 6 x 12; zero = background, non-zero = ink

struct Font {
  Glyph glyphs[256];
};
extern Font font;

struct TextColours {
  Colour ink;
  Colour paper;  // -1: none, the background stays
};
extern TextColours textColours;
extern int16_t textLeftMargin;  // where a carriage return goes back to

// The text cursor is the pen of MoveTo/LineTo (screen.penX, screen.penY).
void ResetText();
void SetInk(Colour ink);
void SetPaper(Colour paper);
void SetTextColours(Colour ink, Colour paper);

void DrawImage(int x, int y, const Image& image, bool transparent);
void DrawChar(int code);
void DrawString(const uint8_t* text);      // ends at the first byte with bit 7 set
void DrawMenuString(const uint8_t* text);  // ends at the byte 0xA0
void DrawNumber(int n);
void DrawTitle(int x, int y, const uint8_t* text);

// Builds a program text (last character marked with bit 7) from plain text,
// into a fixed buffer; for texts of up to 255 characters.
struct MarkedText {
  uint8_t bytes[256];
  explicit MarkedText(const char* plain);
  operator const uint8_t*() const { return bytes; }
};

}  // namespace vtx
