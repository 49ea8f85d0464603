/*
 * Draws pictures and font glyphs at the pen shared with LineTo. A glyph's pixels are recoloured
 * with the current ink and paper, while other pictures keep their own colours. Program texts end
 * at a byte with bit 7 set; MarkedText builds such texts from C strings.
 */
#include "display/text.h"

#include <cstring>

namespace vtx {

Font font;
TextColours textColours;
int16_t textLeftMargin;

void ResetText() {
  textColours = {0, 15};
  textLeftMargin = 0;
}

void SetInk(Colour ink) { textColours.ink = ink; }
void SetPaper(Colour paper) { textColours.paper = paper; }
void SetTextColours(Colour ink, Colour paper) { textColours = {ink, paper}; }

void DrawImage(int x, int y, const Image& image, bool transparent) {
  // A glyph is recognised by its address lying inside the font's array.
  const bool glyph = &image >= &font.glyphs[0] && &image <= &font.glyphs[255];
  const uint8_t* p = image.pixels;
  for (int Y = y; Y < y + image.height; ++Y) {
    for (int X = x; X < x + image.width; ++X) {
      int c = *p++;
      if (c == 0 && transparent) continue;
      // Zero becomes paper and anything else becomes ink; with paper -1, DrawChar skips zeros
      // before this step.
      if (glyph) c = c != 0 ? textColours.ink : textColours.paper;
      PlotPixel(X, Y, static_cast<Colour>(c));
    }
  }
}

void DrawChar(int code) {
  code &= 0xFF;
  // Carriage return goes back to the margin, and line feed moves down one 12-pixel glyph height.
  if (code == 13) {
    screen.penX = textLeftMargin;
    return;
  }
  if (code == 10) {
    screen.penY = static_cast<int16_t>(screen.penY + 12);
    return;
  }
  DrawImage(screen.penX, screen.penY, font.glyphs[code], textColours.paper == -1);
  screen.penX = static_cast<int16_t>(screen.penX + 6);
}

void DrawString(const uint8_t* text) {
  for (;; ++text) {
    if (*text < 0x80) {
      DrawChar(*text);
      continue;
    }
    // Example: "AB" is stored as 'A', 'B'|0x80, and the marked byte is drawn without its bit.
    DrawChar(*text - 0x80);
    return;
  }
}

void DrawMenuString(const uint8_t* text) {
  for (; *text != 0xA0; ++text) DrawChar(*text);
}

void DrawNumber(int n) {
  int q = n / 10, r = n % 10;
  // Recursion prints the most significant digit first: for 407, the digits come out 4, 0, 7.
  if (q != 0) DrawNumber(q);
  DrawChar(48 + r);
}

void DrawTitle(int x, int y, const uint8_t* text) {
  SetTextColours(0, -1);
  for (int pass = 0; pass < 4; ++pass) {
    // The first two passes draw ink 0 at (x+2, y+1) and (x+1, y+1); the last two draw ink 15 at
    // (x+1, y) and (x, y). This leaves ink 15 and paper -1.
    MoveTo(x + 2 - (pass + 1) / 2, y + 1 - (pass >= 2 ? 1 : 0));
    if (pass >= 2) SetInk(15);
    for (const uint8_t* t = text;; ++t) {
      bool last = *t >= 0x80;
      DrawChar(last ? *t - 0x80 : *t);
      if (last) break;
      screen.penX = static_cast<int16_t>(screen.penX + 1);
    }
  }
}

MarkedText::MarkedText(const char* plain) {
  size_t n = std::strlen(plain);
  // Longer texts are cut to 255 bytes, so the buffer always has room.
  if (n > 255) n = 255;
  std::memcpy(bytes, plain, n);
  if (n == 0) {
    bytes[0] = 0x80;  // an empty text cannot be marked; draw glyph 0 at worst
    return;
  }
  bytes[n - 1] = static_cast<uint8_t>(bytes[n - 1] | 0x80);
}

}  // namespace vtx
