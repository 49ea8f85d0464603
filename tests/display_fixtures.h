// Stand-in pictures for the display tests: a font whose glyphs can be read
// back from the screen, object pictures that carry their own number, and
// helpers that look at the shown page. With them a test checks positions
// and order of what was drawn without depending on the shapes of the real
// artwork.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"

namespace vtx::test {

// Glyph c: column 0, rows 0..7 carry the bits of c (row r = bit r); the rest
// of the cell is ink. The space is empty, so it shows only paper.
inline void MakeCodeFont() {
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font.glyphs[c];
    std::memset(&g, 0, sizeof g);
    g.width = GLYPH_WIDTH;
    g.height = GLYPH_HEIGHT;
    if (c == ' ') continue;
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
      for (int x = 0; x < GLYPH_WIDTH; ++x) {
        const bool ink = x > 0 || y >= 8 || ((c >> y) & 1) != 0;
        g.pixels[y * GLYPH_WIDTH + x] = ink ? 15 : 0;
      }
  }
}

// The code of the code-font character shown at (x, y) in `ink`; ' ' when
// the cell shows no ink where every glyph but the space has it.
inline int ReadCell(int x, int y, Colour ink) {
  if (!PixelIs(x + 1, y, ink) || !PixelIs(x + 5, y + 11, ink)) return ' ';
  int code = 0;
  for (int r = 0; r < 8; ++r)
    if (PixelIs(x, y + r, ink)) code |= 1 << r;
  return code;
}

inline std::string ReadText(int x, int y, int n, Colour ink) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(ReadCell(x + 6 * i, y, ink));
  return s;
}

// Marker pictures: transparent but for row 2, where (1, 2) is colour 15 and
// (2 + k, 2) is colour 15 when bit k of the picture's number is set.
constexpr int BUTTON_ON_MARK = 17, TERMINAL_ON_MARK = 18;

inline void MakeMarker(Image& image, int number, int w = 22, int h = 17) {
  std::memset(&image, 0, sizeof image);
  image.width = static_cast<uint8_t>(w);
  image.height = static_cast<uint8_t>(h);
  image.pixels[2 * w + 1] = 15;
  for (int k = 0; k < 5; ++k)
    if ((number >> k) & 1) image.pixels[2 * w + 2 + k] = 15;
}

// The number of the marker picture drawn with its top-left at (x, y), or -1.
inline int ReadMarker(int x, int y) {
  if (!PixelIs(x + 1, y + 2, 15)) return -1;
  int number = 0;
  for (int k = 0; k < 5; ++k)
    if (PixelIs(x + 2 + k, y + 2, 15)) number |= 1 << k;
  return number;
}

// Fills an opaque picture with one colour.
inline void MakeSolid(Image& image, int w, int h, uint8_t colour) {
  std::memset(&image, 0, sizeof image);
  image.width = static_cast<uint8_t>(w);
  image.height = static_cast<uint8_t>(h);
  std::memset(image.pixels, colour, static_cast<size_t>(w * h));
}

// The code font, marker pictures for the object types and the two "on"
// pictures, and a close box of colour 10 with a zero (see-through) middle.
inline void MakeStandInArtwork() {
  std::memset(&artwork, 0, sizeof artwork);
  MakeCodeFont();
  for (int t = 1; t <= 15; ++t) MakeMarker(artwork.objectImages[t], t);
  MakeMarker(artwork.buttonOnImage, BUTTON_ON_MARK);
  MakeMarker(artwork.terminalOnImage, TERMINAL_ON_MARK);
  MakeSolid(artwork.closeBoxImage, 15, 13, 10);
  for (int y = 3; y < 10; ++y)
    for (int x = 3; x < 12; ++x) artwork.closeBoxImage.pixels[y * 15 + x] = 0;
}

// Shown pixels in the rectangle whose page value is `value`.
inline int CountValue(int x0, int y0, int x1, int y1, int value) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += ShownValue(x, y) == value ? 1 : 0;
  return n;
}

}  // namespace vtx::test
