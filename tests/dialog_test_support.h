// Helpers shared by the tests of the dialogs, the file-name dialog and
// printing: the artwork (the real one when the build has it, else stand-in
// pictures), and reading pictures and text back from the shown page.
#pragma once
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "test_support.h"

namespace vtx::test {

// Stand-in picture: a frame of colour 0 around a fill, so that pictures of
// the same size but different fills are told apart.
inline void FillImage(Image& image, int w, int h, uint8_t fill) {
  image.width = static_cast<uint8_t>(w);
  image.height = static_cast<uint8_t>(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels[y * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0 : fill;
}

// Loads VOLTARIX.BMP from the build folder when it is there (the current
// directory changes to it; enter a scratch folder afterwards). Otherwise
// fills the pictures with stand-ins and gives every character its own
// pattern: glyph c has ink in column 1 at row 1 + k for each set bit k of c,
// and a full column 3 for every character but the blank.
inline void PrepareDialogArtwork() {
  const std::string dir = VOLTARIX_BINARY_DIR;
  if (std::filesystem::exists(dir + "/VOLTARIX.BMP")) {
    ASSERT_EQ(chdir(dir.c_str()), 0);
    LoadArtwork();
    InitScreen();  // the palette, so that failure pictures show the colours
    return;
  }
  std::memset(&artwork, 0, sizeof artwork);
  SetColourTableEntry(5, 0, 63, 0);
  SetColourTableEntry(10, 63, 0, 0);
  SetColourTableEntry(15, 63, 63, 63);
  InitScreen();
  for (int i = 0; i < 4; ++i) {
    FillImage(artwork.dialogButtonImages[i], 42, 14, 15);
    FillImage(artwork.dialogButtonPressedImages[i], 42, 14, 10);
  }
  FillImage(artwork.closeBoxImage, 15, 13, 15);
  FillImage(artwork.closeBoxPressedImage, 15, 13, 10);
  FillImage(artwork.radioOffImage, 9, 9, 15);
  FillImage(artwork.radioOnImage, 9, 9, 5);
  FillImage(artwork.radioOffPressedImage, 9, 9, 10);
  FillImage(artwork.radioOnPressedImage, 9, 9, 0);
  artwork.radioOnPressedImage.pixels[4 * 9 + 4] = 5;
  FillImage(artwork.fieldLeftImage, 6, 30, 15);
  FillImage(artwork.fieldMiddleImage, 6, 30, 15);
  FillImage(artwork.fieldRightImage, 6, 30, 15);
  for (int i = 0; i < 16; ++i) artwork.arrowCursor[i] = 0x3FFF;
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font.glyphs[c];
    g.width = GLYPH_WIDTH;
    g.height = GLYPH_HEIGHT;
    std::memset(g.pixels, 0, sizeof g.pixels);
    if (c == ' ') continue;
    for (int k = 0; k < 8; ++k)
      if (c & (1 << k)) g.pixels[(1 + k) * GLYPH_WIDTH + 1] = 15;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) g.pixels[y * GLYPH_WIDTH + 3] = 15;
  }
}

// True when `image` shows opaque at (x, y) on the shown page.
inline bool ImageShown(int x, int y, const Image& image) {
  for (int Y = 0; Y < image.height; ++Y)
    for (int X = 0; X < image.width; ++X)
      if (!PixelIs(x + X, y + Y, image.pixels[Y * image.width + X])) return false;
  return true;
}

// True when character `code` shows at (x, y) in ink 0 on `paper`.
inline bool GlyphShown(int x, int y, int code, Colour paper) {
  const Glyph& g = font.glyphs[code & 0xFF];
  for (int Y = 0; Y < GLYPH_HEIGHT; ++Y)
    for (int X = 0; X < GLYPH_WIDTH; ++X)
      if (!PixelIs(x + X, y + Y, g.pixels[Y * GLYPH_WIDTH + X] != 0 ? 0 : paper)) return false;
  return true;
}

// True when every ink pixel of character `code` shows in colour 0 at (x, y),
// whatever the paper behind it.
inline bool GlyphInkShown(int x, int y, int code) {
  const Glyph& g = font.glyphs[code & 0xFF];
  for (int Y = 0; Y < GLYPH_HEIGHT; ++Y)
    for (int X = 0; X < GLYPH_WIDTH; ++X)
      if (g.pixels[Y * GLYPH_WIDTH + X] != 0 && !PixelIs(x + X, y + Y, 0)) return false;
  return true;
}

// Reads `n` printable characters back from the cells starting at (x, y),
// ink 0 on `paper`; '#' for a cell that shows no character.
inline std::string TextShown(int x, int y, int n, Colour paper) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char found = '#';
    for (int c = 32; c < 127; ++c) {
      if (GlyphShown(x + 6 * i, y, c, paper)) {
        found = static_cast<char>(c);
        break;
      }
    }
    s += found;
  }
  return s;
}

}  // namespace vtx::test
