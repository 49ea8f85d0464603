// The tests' one support header: a fresh program state on a headless
// machine, scratch folders and small circuit builders; whole-program
// scenarios; stand-in artwork; and reading pictures and text back from the
// shown page.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "model/circuit.h"
#include "platform/headless.h"

namespace vtx::test {

// Resets all program state and installs a quiet headless machine running
// `script` (empty by default).
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the machine with one that runs `script`.
  HeadlessPlatform& Run(Script script, int grace = 120);
  // A fresh empty folder, removed at the end of the test; becomes the
  // current directory when `enter` is true.
  std::string ScratchDir(bool enter = true);
  int Beeps() const;

  std::unique_ptr<HeadlessPlatform> machine;
  std::string oldCwd;
  std::string scratch;
};

// Appends a row and returns its index.
int Add(int type, int a = -1, int b = -1, int x = 0, int y = 0, int16_t state = TRUE_VALUE);
// The two versions hold the same rows, selection box and file name.
inline void ExpectSameVersion(const UndoSnapshot& want, const UndoSnapshot& got, const std::string& where) {
  ASSERT_EQ(want.count, got.count) << where;
  for (int i = 0; i < want.count; ++i)
    ASSERT_EQ(0, std::memcmp(&want.rows[i], &got.rows[i], sizeof(CircuitObject))) << where << ", row " << i;
  EXPECT_EQ(0, std::memcmp(&want.selectionBox, &got.selectionBox, sizeof want.selectionBox)) << where;
  EXPECT_STREQ(want.fileName, got.fileName) << where;
}

// One thing at random that a user does to the circuit and its history (a
// part added, moved, selected or a button clicked; steps back or forward; a
// save; a new name; the changed mark), then, three times in four, the
// history records it. `pick(n)` gives 0 to n-1.
void ChangeHistoryAtRandom(const std::function<int(int)>& pick);
std::string ReadFileBytes(const std::string& path);
// Names in a folder, hidden ones included; whether a path exists.
std::set<std::string> Listing(const std::string& dir = ".");
bool Exists(const std::string& path);
// Sets or clears a folder's immutable flag, which refuses new files even to
// root; false where the file system or the user cannot.
bool SetImmutable(const std::string& dir, bool on);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool IsTrue(int row);
// Loads the build's VOLTARIX.BMP (changing into the build folder) and returns
// true; without it, clears the pictures, gives every character its own
// stand-in glyph and returns false. Glyph c has ink in column 1 at row 1 + k
// for each set bit k of c, and a full column 3 for every character but the
// blank: text can be told from paper, and read back.
bool LoadArtworkOrStandInFont();
// Writes a debug picture of the shown page when a drawing test fails.
void DumpScreenOnFailure(const std::string& name);

// ---- Whole-program scenarios ------------------------------------------------

struct Outcome {
  int status;  // exit status, or -2 when the script ran out before the program ended
  int beeps;
};

class ScenarioTest : public ProgramTest {
 protected:
  void SetUp() override;
  // Runs the program with `args` on `script` in the scratch folder.
  Outcome RunProgramOn(Script script, std::vector<std::string> args = {}, int grace = 120);
};

// The answer to the save question when the circuit is modified, then Esc.
Script& ExitAnsweringNo(Script& s);

// ---- Stand-in pictures for the display tests --------------------------------
// A font whose glyphs can be read back from the screen, object pictures that
// carry their own number, and helpers that look at the shown page. With them
// a test checks positions and order of what was drawn without depending on
// the shapes of the real artwork.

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

// ---- The dialogs' artwork, and pictures and text on the shown page ----------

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
// the stand-in font and stand-in pictures of the dialogs' parts.
inline void PrepareDialogArtwork() {
  if (LoadArtworkOrStandInFont()) {
    InitScreen();  // the palette, so that failure pictures show the colours
    return;
  }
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
