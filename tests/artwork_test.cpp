/*
 * Tests the artwork loader against bitmaps built in memory. MakeBmp writes an uncompressed 8-bit
 * picture with a 256-entry palette, the test saves it as VOLTARIX.BMP in the scratch folder, then
 * LoadArtwork, ReadArtwork or CutCursorShape runs and the result is compared with the source
 * pixels. CutTable gives each picture's rectangle in the 320x200 artwork, and ExpectAllCuts checks
 * all of them plus the 256 glyphs laid out in 32 columns of 6x12 cells from row 100. Other tests
 * cover short files read as 0x1A bytes, sizes that end the program with a message caught as
 * ProgramEnd, and the order FindArtworkFile searches folders in.
 */
#include "display/artwork.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/screen.h"
#include "display/text.h"
#include "model/circuit.h"
#include "platform/services.h"
#include "test_support.h"

namespace vtx::test {
namespace {

namespace fs = std::filesystem;

// Little-endian, low byte first, as the bitmap header stores its fields.
void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Negative values keep their two's-complement bits: -320 is written C0 FE FF FF, which the size
// test relies on.
void Put32(std::string& s, int v) {
  Put16(s, v & 0xFFFF);
  Put16(s, (v >> 16) & 0xFFFF);
}

using PixelFn = std::function<uint8_t(int x, int y)>;  // y counted from the top

// An uncompressed 8-bit bitmap with a full palette: entry i is blue i,
// green 255 - i, red 7i mod 256 unless `palette` says otherwise.
std::string MakeBmp(int w, int h, const PixelFn& pixel,
                    const std::function<void(int i, uint8_t bgra[4])>& palette = nullptr) {
  // 1078 is the 14-byte file header, the 40-byte information header and 256 four-byte palette
  // entries; the pixels follow straight after.
  std::string s = "BM";
  const int rows = h > 0 ? h : -h;
  // Rows get no padding, which matches the format's four-byte row alignment only when w is a
  // multiple of four, as 320, 100 and 16 are.
  Put32(s, 1078 + w * rows);
  Put32(s, 0);
  // Offset of the pixel data, read back by FilePixel and checked in the ImageMagick test.
  Put32(s, 1078);
  Put32(s, 40);
  Put32(s, w);
  // A negative h only changes this field; the rows below are still written bottom-up, counting |h|
  // of them.
  Put32(s, h);
  Put16(s, 1);
  // One plane, 8 bits per pixel, then compression 0 (none).
  Put16(s, 8);
  Put32(s, 0);
  Put32(s, w * rows);
  // Horizontal and vertical resolution in pixels per metre; nothing here reads them.
  Put32(s, 2835);
  Put32(s, 2835);
  // 256 palette entries used, 0 important.
  Put32(s, 256);
  Put32(s, 0);
  for (int i = 0; i < 256; ++i) {
    // Stored order is blue, green, red, reserved; 7 * i wraps in the cast, so entry 100 has red
    // 700 mod 256 = 188.
    uint8_t e[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                    static_cast<uint8_t>(7 * i), 0};
    // The callback may overwrite any of the four bytes of entry i before it is appended.
    if (palette) palette(i, e);
    s.append(reinterpret_cast<const char*>(e), 4);
  }
  // The first stored row is the picture's bottom row: with 200 rows, stored row 0 holds y = 199.
  for (int i = 0; i < rows; ++i)
    for (int x = 0; x < w; ++x) s += static_cast<char>(pixel(x, rows - 1 - i));
  return s;
}

// Every position has its own value, so a picture cut one pixel off shows.
uint8_t Hash(int x, int y) { return static_cast<uint8_t>(x * 31 + y * 17 + (x * y) / 7); }

// The pixel at (x, y) of a bitmap file as a plain reader sees it.
int FilePixel(const std::string& bmp, int x, int y) {
  // Reads a little-endian 32-bit field starting at byte `at`.
  auto u32 = [&](int at) {
    return static_cast<uint8_t>(bmp[at]) | (static_cast<uint8_t>(bmp[at + 1]) << 8) |
           (static_cast<uint8_t>(bmp[at + 2]) << 16) | (static_cast<uint8_t>(bmp[at + 3]) << 24);
  };
  // Bytes 10, 18 and 22 hold the pixel-data offset, width and height; a positive height is
  // assumed.
  const int offset = u32(10), w = u32(18), h = u32(22);
  // Stored rows are padded to a multiple of four bytes: 320 stays 320, 101 would become 104.
  const int stride = (w + 3) & ~3;
  // Bottom-up storage puts picture row y in stored row h - 1 - y.
  return static_cast<uint8_t>(bmp[offset + (h - 1 - y) * stride + x]);
}

// A picture's name, its rectangle in the artwork, and where the loaded copy lives in the global
// artwork.
struct Rect {
  const char* name;
  int x, y, w, h;
  const Image* image;
};

// The cut-out positions the artwork is drawn for.
std::vector<Rect> CutTable() {
  // The pointers refer into the global artwork, so the images are read as they stand when the
  // table is used, after LoadArtwork.
  const Artwork& a = artwork;
  return {
      {"AND", 0, 0, 22, 17, &a.objectImages[AND]},
      {"OR", 0, 20, 22, 17, &a.objectImages[OR]},
      {"NOT", 0, 40, 22, 17, &a.objectImages[NOT]},
      {"BUTTON", 0, 60, 22, 17, &a.objectImages[BUTTON]},
      {"ButtonOn", 0, 80, 22, 17, &a.buttonOnImage},
      {"NAND", 40, 0, 26, 17, &a.objectImages[NAND]},
      {"NOR", 40, 20, 26, 17, &a.objectImages[NOR]},
      {"XOR", 40, 40, 26, 17, &a.objectImages[XOR]},
      {"LATCH", 80, 0, 23, 17, &a.objectImages[LATCH]},
      {"FLIP_FLOP", 80, 20, 23, 17, &a.objectImages[FLIP_FLOP]},
      {"NODE", 80, 60, 22, 17, &a.objectImages[NODE]},
      {"CLOCK", 80, 40, 23, 17, &a.objectImages[CLOCK]},
      {"TERMINAL", 40, 60, 22, 17, &a.objectImages[TERMINAL]},
      {"TerminalOn", 40, 80, 22, 17, &a.terminalOnImage},
      {"NAND_DEMORGAN", 280, 20, 26, 17, &a.objectImages[NAND_DEMORGAN]},
      {"NOR_DEMORGAN", 280, 0, 26, 17, &a.objectImages[NOR_DEMORGAN]},
      {"NOT_DEMORGAN", 280, 40, 22, 17, &a.objectImages[NOT_DEMORGAN]},
      {"CloseBox", 120, 0, 15, 13, &a.closeBoxImage},
      {"CloseBoxPressed", 140, 0, 15, 13, &a.closeBoxPressedImage},
      {"RadioOff", 140, 20, 9, 9, &a.radioOffImage},
      {"RadioOn", 140, 40, 9, 9, &a.radioOnImage},
      {"RadioOffPressed", 150, 20, 9, 9, &a.radioOffPressedImage},
      {"RadioOnPressed", 150, 40, 9, 9, &a.radioOnPressedImage},
      {"FrameBottomLeft", 160, 38, 12, 30, &a.frameBottomLeft},
      {"FrameBottom", 173, 38, 6, 30, &a.frameBottom},
      {"FrameBottomRight", 201, 38, 12, 30, &a.frameBottomRight},
      {"FrameLeft", 160, 25, 12, 12, &a.frameLeft},
      {"FrameRight", 201, 25, 12, 12, &a.frameRight},
      {"FrameTopLeft", 160, 0, 12, 24, &a.frameTopLeft},
      {"FrameTop", 173, 0, 6, 24, &a.frameTop},
      {"FrameTopRight", 215, 0, 30, 24, &a.frameTopRight},
      {"FieldLeft", 180, 38, 6, 30, &a.fieldLeftImage},
      {"FieldMiddle", 187, 38, 6, 30, &a.fieldMiddleImage},
      {"FieldRight", 194, 38, 6, 30, &a.fieldRightImage},
      {"DialogButton0", 140, 70, 42, 14, &a.dialogButtonImages[0]},
      {"DialogButton1", 186, 70, 42, 14, &a.dialogButtonImages[1]},
      {"DialogButton2", 232, 70, 42, 14, &a.dialogButtonImages[2]},
      {"DialogButton3", 232, 40, 42, 14, &a.dialogButtonImages[3]},
      {"DialogButtonPressed0", 140, 85, 42, 14, &a.dialogButtonPressedImages[0]},
      {"DialogButtonPressed1", 186, 85, 42, 14, &a.dialogButtonPressedImages[1]},
      {"DialogButtonPressed2", 232, 85, 42, 14, &a.dialogButtonPressedImages[2]},
      {"DialogButtonPressed3", 232, 55, 42, 14, &a.dialogButtonPressedImages[3]},
  };
}

// Compares a loaded picture with the rectangle of the picture `at`.
void ExpectCut(const Image& image, int x, int y, int w, int h, const std::function<int(int, int)>& at,
               const std::string& what) {
  // Sizes are asserted first because the loop below indexes pixels with w and h; a mismatch
  // returns before any out-of-range read.
  ASSERT_EQ(image.width, w) << what;
  ASSERT_EQ(image.height, h) << what;
  // Every mismatch is counted but only the first is described, so a wholly wrong picture yields
  // one message rather than hundreds.
  int wrong = 0;
  for (int Y = 0; Y < h; ++Y)
    for (int X = 0; X < w; ++X)
      if (image.pixels[Y * w + X] != at(x + X, y + Y) && wrong++ == 0)
        ADD_FAILURE() << what << ": pixel (" << X << ", " << Y << ") is " << int(image.pixels[Y * w + X])
                      << ", the artwork has " << at(x + X, y + Y) << " at (" << x + X << ", " << y + Y << ")";
  EXPECT_EQ(wrong, 0) << what;
}

void ExpectAllCuts(const std::function<int(int, int)>& at) {
  for (const Rect& r : CutTable()) ExpectCut(*r.image, r.x, r.y, r.w, r.h, at, r.name);
  // Glyph c sits at x = 6 * (c % 32), y = 100 + 12 * (c / 32): glyph 65 at (6, 124), glyph 255 at
  // (186, 184).
  for (int code = 0; code < 256; ++code)
    ExpectCut(font.glyphs[code], 6 * (code % 32), 100 + 12 * (code / 32), 6, 12, at,
              "glyph " + std::to_string(code));
}

class ArtworkTest : public ProgramTest {
 protected:
  // The tests write VOLTARIX.BMP and other files by relative name, so they land in the scratch
  // folder.
  void SetUp() override {
    ProgramTest::SetUp();
    ScratchDir();
  }
  void TearDown() override {
    // Clears the executable path the lookup tests set, so later tests start without it.
    SetExecutablePath(nullptr);
    ProgramTest::TearDown();
  }
  // Runs LoadArtwork expecting it to end the program; returns the console text.
  std::string LoadExpectingEnd() {
    // In tests the program's end arrives as a ProgramEnd exception; its status and the text-mode
    // display are checked before the console text is returned.
    try {
      LoadArtwork();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
      EXPECT_EQ(machine->displayMode, 3) << "the message is shown in text mode";
      return machine->console;
    }
    // Reached only if LoadArtwork came back normally; an empty string then also fails the caller's
    // comparison.
    ADD_FAILURE() << "LoadArtwork returned";
    return "";
  }
};

TEST_F(ArtworkTest, ReadArtworkPutsTheFirstStoredRowAtTheBottomOfTheBuffer) {
  // File row i holds the value i in every column.
  std::string bmp = MakeBmp(320, 200, [](int, int y) { return static_cast<uint8_t>(199 - y); });
  // Pixel value 199 - y makes stored row i hold the value i in every column.
  WriteFileBytes("VOLTARIX.BMP", bmp);
  std::FILE* f = std::fopen("VOLTARIX.BMP", "rb");
  ASSERT_NE(f, nullptr);
  // Filled with 0xEE so any byte ReadArtwork leaves alone is visible.
  std::vector<uint8_t> buffer(320 * 200, 0xEE);
  ReadArtwork(f, buffer.data());
  std::fclose(f);
  // Every 53rd column is sampled (0, 53, ... 318) on every row.
  for (int row = 0; row < 200; ++row)
    for (int c = 0; c < 320; c += 53) ASSERT_EQ(buffer[row * 320 + c], 199 - row) << "buffer row " << row;
  EXPECT_EQ(buffer[199 * 320 + 319], 0) << "file row 0 is buffer row 199";
  EXPECT_EQ(buffer[0], 199) << "the last stored row is buffer row 0";
}

TEST_F(ArtworkTest, ASmallerPictureFillsOnlyItsOwnCornerOfTheBuffer) {
  // 100 x 50: file row i goes to buffer row 49 - i, columns 0..99; the rest stays.
  std::string bmp = MakeBmp(100, 50, [](int x, int y) { return static_cast<uint8_t>(x + y); });
  // A 100x50 picture with value x + y: buffer row y, columns 0..99 get x + y, the rest keeps 0xEE,
  // so the buffer stride stays 320.
  WriteFileBytes("small.bmp", bmp);
  std::FILE* f = std::fopen("small.bmp", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> buffer(320 * 200, 0xEE);
  ReadArtwork(f, buffer.data());
  std::fclose(f);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int expected = (x < 100 && y < 50) ? x + y : 0xEE;
      ASSERT_EQ(buffer[y * 320 + x], expected) << "(" << x << ", " << y << ")";
    }
}

TEST_F(ArtworkTest, EveryPictureAndGlyphIsCutFromItsRectangle) {
  // Hash gives neighbouring pixels different values, so a rectangle off by one pixel fails.
  std::string bmp = MakeBmp(320, 200, Hash);
  WriteFileBytes("VOLTARIX.BMP", bmp);
  LoadArtwork();
  ExpectAllCuts([](int x, int y) { return Hash(x, y); });
  // The two named in the layout of the character set.
  EXPECT_EQ(font.glyphs[65].pixels[0], Hash(6, 124));
  // Pixel 71 is the last of a 6x12 glyph, column 5 of row 11, hence (6 + 5, 124 + 11).
  EXPECT_EQ(font.glyphs[65].pixels[71], Hash(11, 135));
  EXPECT_EQ(font.glyphs[255].pixels[0], Hash(186, 184));
  EXPECT_EQ(font.glyphs[255].pixels[71], Hash(191, 195));
}

TEST_F(ArtworkTest, PaletteEntriesBecomeSixBitRedGreenBlue) {
  auto palette = [](int i, uint8_t e[4]) {
    // Entry 5 stored as blue 0, green 255, red 0 becomes green 255 / 4 = 63.
    if (i == 5) e[0] = 0, e[1] = 255, e[2] = 0;  // full green
    // 3 / 4 truncates to 0.
    if (i == 7) e[0] = 3, e[1] = 3, e[2] = 3;    // below one step
    // Stored blue 40, green 100, red 200 gives red 50, green 25, blue 10; the reserved byte 99 is
    // ignored.
    if (i == 9) e[0] = 40, e[1] = 100, e[2] = 200, e[3] = 99;
  };
  WriteFileBytes("VOLTARIX.BMP", MakeBmp(320, 200, Hash, palette));
  LoadArtwork();
  auto entry = [](int i) {
    return std::vector<int>{screen.colourTable[i][0], screen.colourTable[i][1], screen.colourTable[i][2]};
  };
  EXPECT_EQ(entry(5), (std::vector<int>{0, 63, 0}));
  EXPECT_EQ(entry(7), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(entry(9), (std::vector<int>{50, 25, 10})) << "stored blue, green, red; kept red, green, blue";
  // The default palette divided by four: entry 100 gives red 188 / 4 = 47, green 155 / 4 = 38,
  // blue 25.
  for (int i : {0, 1, 100, 255})
    EXPECT_EQ(entry(i), (std::vector<int>{(7 * i & 255) / 4, (255 - i) / 4, i / 4})) << "entry " << i;
}

TEST_F(ArtworkTest, CursorSquaresGiveScreenAndCursorMasks) {
  // Connect square all 15, arrow square all 0.
  auto pixel = [](int x, int y) -> uint8_t {
    // The connect cursor square is the 16x16 block at (120, 20), the arrow square the one at (120,
    // 40).
    if (x >= 120 && x < 136 && y >= 20 && y < 36) return 15;
    if (x >= 120 && x < 136 && y >= 40 && y < 56) return 0;
    return Hash(x, y);
  };
  WriteFileBytes("VOLTARIX.BMP", MakeBmp(320, 200, pixel));
  LoadArtwork();
  for (int r = 0; r < 16; ++r) {
    // Each cursor is 32 words: 16 screen-mask rows, then 16 cursor-mask rows, with 0x8000 as the
    // leftmost column.
    EXPECT_EQ(artwork.connectCursor[r], 0x0000) << "solid: the screen is cleared, row " << r;
    EXPECT_EQ(artwork.connectCursor[16 + r], 0xFFFF) << "and colour 15 put in, row " << r;
    EXPECT_EQ(artwork.arrowCursor[r], 0xFFFF) << "all 0: the screen stays, row " << r;
    EXPECT_EQ(artwork.arrowCursor[16 + r], 0x0000) << "row " << r;
  }

  // A mixed square: 0 see-through, 15 colour 15, 5 and 10 colour 0. The
  // square starts at (3, 7) of the buffer to show the offsets are used.
  std::vector<uint8_t> buffer(320 * 200, 99);
  // Value (r * 3 + k) % 4 picks from these: row 1, column 0 gives index 3, value 10.
  const uint8_t values[4] = {0, 15, 5, 10};
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < 16; ++k) buffer[(7 + r) * 320 + 3 + k] = values[(r * 3 + k) % 4];
  uint16_t shape[32];
  // The square is cut from the 320-wide buffer starting at column 3, row 7.
  CutCursorShape(buffer.data(), 3, 7, shape);
  for (int r = 0; r < 16; ++r) {
    uint16_t screenMask = 0, cursorMask = 0;
    for (int k = 0; k < 16; ++k) {
      const int v = values[(r * 3 + k) % 4];
      // Pixel 0 keeps the screen (screen bit set); 15 sets the cursor bit; 5 and 10 clear both,
      // drawing colour 0.
      if (v == 0) screenMask |= static_cast<uint16_t>(0x8000 >> k);
      if (v == 15) cursorMask |= static_cast<uint16_t>(0x8000 >> k);
    }
    EXPECT_EQ(shape[r], screenMask) << "row " << r;
    EXPECT_EQ(shape[16 + r], cursorMask) << "row " << r;
  }
}

TEST_F(ArtworkTest, ATruncatedFileReadsAsEndOfFileBytes) {
  // Header, palette and the first ten stored rows: buffer rows 190..199.
  std::string bmp = MakeBmp(320, 200, Hash);
  // Header, palette and ten stored rows: those are the bottom rows 190..199, and everything above
  // reads as end-of-file bytes 0x1A.
  WriteFileBytes("VOLTARIX.BMP", bmp.substr(0, 1078 + 320 * 10));
  LoadArtwork();
  ExpectAllCuts([](int x, int y) { return y >= 190 ? Hash(x, y) : 0x1A; });
  // Entry 255's blue is 255 / 4, so the palette was read from the file in full.
  EXPECT_EQ(screen.colourTable[255][2], 255 / 4) << "the palette was whole";
}

TEST_F(ArtworkTest, AFileEndingInsideThePaletteFillsTheRestWithEndOfFileBytes) {
  std::string bmp = MakeBmp(320, 200, Hash);
  // 54 header bytes, ten whole entries, then the blue and green bytes of entry 10.
  WriteFileBytes("VOLTARIX.BMP", bmp.substr(0, 54 + 4 * 10 + 2));  // entry 10 is cut short
  LoadArtwork();
  EXPECT_EQ(screen.colourTable[9][2], 9 / 4);
  // Colour-table order is red, green, blue, so index 0 is the missing red: 0x1A / 4 = 6.
  EXPECT_EQ(screen.colourTable[10][0], 0x1A / 4) << "red read past the end";
  EXPECT_EQ(screen.colourTable[10][1], (255 - 10) / 4) << "green was in the file";
  EXPECT_EQ(screen.colourTable[10][2], 10 / 4);
  for (int i = 11; i < 256; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(screen.colourTable[i][c], 0x1A / 4) << "entry " << i;
  // With the pixels missing too, glyph pixels are 0x1A.
  EXPECT_EQ(font.glyphs[65].pixels[0], 0x1A);
}

TEST_F(ArtworkTest, PictureSizesThatDoNotFitEndTheProgramWithAMessage) {
  struct Case {
    int w, h;
    const char* shown;
  } cases[] = {
      {321, 200, "321x200"}, {320, 201, "320x201"}, {0, 200, "0x200"},     {320, 0, "320x0"},
      {-320, 200, "-320x200"}, {320, -200, "320x-200"}, {4000, 3000, "4000x3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Cleared each case so the message compared is only this case's.
    machine->console.clear();
    // The pixel data is kept small: only the size fields matter.
    std::string bmp = MakeBmp(16, 16, Hash);
    std::string w, h;
    Put32(w, c.w);
    Put32(h, c.h);
    // Only the width and height fields at bytes 18 and 22 are changed; anything but exactly
    // 320x200 is refused.
    bmp.replace(18, 4, w);
    bmp.replace(22, 4, h);
    WriteFileBytes("VOLTARIX.BMP", bmp);
    EXPECT_EQ(LoadExpectingEnd(),
              std::string("VOLTARIX.BMP: unsupported picture size ") + c.shown + " (320x200 expected)\n");
  }
}

TEST_F(ArtworkTest, AHeaderCutShortReadsItsSizeFromEndOfFileBytes) {
  // The header ends after four bytes; each size is read from 0x1A bytes, and 6682 is 0x1A1A.
  WriteFileBytes("VOLTARIX.BMP", "BM\x36\xFE");
  EXPECT_EQ(LoadExpectingEnd(), "VOLTARIX.BMP: unsupported picture size 6682x6682 (320x200 expected)\n");
}

TEST_F(ArtworkTest, AMissingFileEndsTheProgramWithItsMessage) {
  // An artwork file in the data folder would be found instead, so the test cannot run then.
  if (fs::exists(fs::path(VOLTARIX_DATADIR) / "VOLTARIX.BMP"))
    GTEST_SKIP() << "an installed copy in " << VOLTARIX_DATADIR << " would be found";
  SetExecutablePath((scratch + "/bin/voltarix").c_str());  // no artwork beside it
  // With no file anywhere the bare name comes back, and loading it ends with "not found".
  EXPECT_EQ(FindArtworkFile(), "VOLTARIX.BMP");
  EXPECT_EQ(LoadExpectingEnd(), "VOLTARIX.BMP not found\n");
}

TEST_F(ArtworkTest, LookupPrefersTheCurrentDirectoryThenTheExecutablesFolder) {
  fs::create_directories(scratch + "/bin");
  fs::create_directories(scratch + "/work");
  WriteFileBytes(scratch + "/bin/VOLTARIX.BMP", "x");
  // A relative argv[0] is taken against the folder the program started in.
  SetExecutablePath("bin/voltarix");
  ASSERT_EQ(chdir("work"), 0);
  EXPECT_EQ(fs::canonical(FindArtworkFile()), fs::canonical(scratch + "/bin/VOLTARIX.BMP"));

  // A directory of that name in the current folder is passed over.
  fs::create_directories("VOLTARIX.BMP");  // a folder of that name is not the file
  EXPECT_EQ(fs::canonical(FindArtworkFile()), fs::canonical(scratch + "/bin/VOLTARIX.BMP"));
  fs::remove("VOLTARIX.BMP");

  WriteFileBytes("VOLTARIX.BMP", "y");
  // A file in the current folder wins and is given by its bare name.
  EXPECT_EQ(FindArtworkFile(), "VOLTARIX.BMP");
}

TEST_F(ArtworkTest, AProgramStartedThroughALinkFindsTheArtworkBesideTheRealOne) {
  fs::create_directories(scratch + "/real");
  fs::create_directories(scratch + "/links");
  fs::create_directories(scratch + "/work");
  WriteFileBytes(scratch + "/real/voltarix", "program");
  WriteFileBytes(scratch + "/real/VOLTARIX.BMP", "x");
  // The link's own folder has no artwork; the real program's folder does.
  fs::create_symlink(scratch + "/real/voltarix", scratch + "/links/voltarix");
  SetExecutablePath((scratch + "/links/voltarix").c_str());
  ASSERT_EQ(chdir("work"), 0);
  EXPECT_EQ(fs::canonical(FindArtworkFile()), fs::canonical(scratch + "/real/VOLTARIX.BMP"));
}

TEST_F(ArtworkTest, ABareProgramNameIsLookedUpThroughProc) {
  // argv[0] without a folder came through PATH: the running executable's
  // folder is used instead.
  SetExecutablePath("voltarix");
  // The test program's own folder, through the link the kernel keeps for the running executable.
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "VOLTARIX.BMP";
  if (!fs::exists(beside)) GTEST_SKIP() << "no artwork beside the test program";
  EXPECT_EQ(fs::canonical(FindArtworkFile()), fs::canonical(beside));
}

// A bitmap written by another program: ImageMagick's BMP3 writer with a
// palette of exactly 256 colours. Each colour is used once per 256 pixels in
// a scrambled order, so the palette order ImageMagick picks is its own; the
// test checks what the loader sees through the colour table.
TEST_F(ArtworkTest, LoadsABitmapWrittenByImageMagick) {
  const char* convert = "/usr/bin/convert";
  // Skipped when ImageMagick's convert is not there.
  if (access(convert, X_OK) != 0) GTEST_SKIP() << convert << " is not installed";

  // 256 distinct colours, components multiples of 4 so the six-bit values are exact.
  auto colour = [](int k) {
    // Every component is masked to a multiple of 4, so dividing by 4 gives exact six-bit values.
    return std::vector<int>{(k * 4) & 0xFC, ((k * 37) * 4) & 0xFC, (255 - k) & 0xFC};
  };
  // The same arrangement as Hash, kept to 8 bits, used as a colour number.
  auto index = [](int x, int y) { return (x * 31 + y * 17 + (x * y) / 7) & 0xFF; };
  // A binary PPM: magic, size, maximum value, then raw RGB bytes.
  std::string ppm = "P6\n320 200\n255\n";
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      for (int c : colour(index(x, y))) ppm += static_cast<char>(c);
  WriteFileBytes("in.ppm", ppm);
  const std::string command =
      std::string(convert) + " in.ppm -type Palette -colors 256 -compress None BMP3:VOLTARIX.BMP 2>convert.log";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes("convert.log");

  const std::string bmp = ReadFileBytes("VOLTARIX.BMP");
  // At least header, palette and 320 x 200 one-byte pixels.
  ASSERT_GE(bmp.size(), 1078u + 64000u);
  auto u32 = [&](int at) {
    return static_cast<uint8_t>(bmp[at]) | (static_cast<uint8_t>(bmp[at + 1]) << 8) |
           (static_cast<uint8_t>(bmp[at + 2]) << 16) | (static_cast<uint8_t>(bmp[at + 3]) << 24);
  };
  // The layout the loader relies on: 8 bits, no compression, 256 palette
  // entries (0 in the colour count also means 256) right before the pixels.
  ASSERT_EQ(u32(10), 1078u) << "pixel data offset";
  ASSERT_EQ(u32(14), 40u) << "information header size";
  ASSERT_EQ(u32(18), 320u);
  ASSERT_EQ(u32(22), 200u);
  ASSERT_EQ(static_cast<uint8_t>(bmp[28]), 8) << "bits per pixel";
  ASSERT_EQ(u32(30), 0u) << "compression";
  // A colour count of 0 also means 256.
  ASSERT_TRUE(u32(46) == 256u || u32(46) == 0u) << "palette entries: " << u32(46);

  LoadArtwork();
  // Compared through the colour table, since ImageMagick picks its own palette order.
  auto shown = [](int v) {
    return std::vector<int>{screen.colourTable[v][0], screen.colourTable[v][1], screen.colourTable[v][2]};
  };
  auto expected = [&](int x, int y) {
    std::vector<int> c = colour(index(x, y));
    return std::vector<int>{c[0] / 4, c[1] / 4, c[2] / 4};
  };
  // Mismatches are all counted; only the first three are reported.
  int wrong = 0;
  for (const Rect& r : CutTable())
    for (int Y = 0; Y < r.h; ++Y)
      for (int X = 0; X < r.w; ++X)
        if (shown(r.image->pixels[Y * r.w + X]) != expected(r.x + X, r.y + Y) && wrong++ < 3)
          ADD_FAILURE() << r.name << " (" << X << ", " << Y << ")";
  for (int code = 0; code < 256; ++code)
    for (int Y = 0; Y < 12; ++Y)
      for (int X = 0; X < 6; ++X)
        if (shown(font.glyphs[code].pixels[Y * 6 + X]) !=
                expected(6 * (code % 32) + X, 100 + 12 * (code / 32) + Y) &&
            wrong++ < 3)
          ADD_FAILURE() << "glyph " << code << " (" << X << ", " << Y << ")";
  EXPECT_EQ(wrong, 0);
  // And the loaded pixel values are the file's own palette indices.
  EXPECT_EQ(font.glyphs[65].pixels[0], FilePixel(bmp, 6, 124));
  EXPECT_EQ(artwork.objectImages[AND].pixels[0], FilePixel(bmp, 0, 0));
}

// The project's own artwork, when the checkout has it.
TEST_F(ArtworkTest, TheShippedArtworkLoadsWithItsLayout) {
  // Skipped when the checkout has no artwork.
  const std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/assets/VOLTARIX.BMP";
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  const std::string bmp = ReadFileBytes(path);
  WriteFileBytes("VOLTARIX.BMP", bmp);
  LoadArtwork();
  auto at = [&](int x, int y) { return FilePixel(bmp, x, y); };
  ExpectAllCuts(at);
  ExpectCut(font.glyphs[65], 6, 124, 6, 12, at, "A");
  ExpectCut(font.glyphs[255], 186, 184, 6, 12, at, "glyph 255");

  // Pictures are drawn in the four screen colours only.
  for (const Rect& r : CutTable())
    for (int i = 0; i < r.w * r.h; ++i) {
      const int v = r.image->pixels[i];
      // The shipped pictures use only colours 0, 5, 10 and 15.
      ASSERT_TRUE(v == 0 || v == 5 || v == 10 || v == 15) << r.name << " pixel " << i << " is " << v;
    }
  // Green for true and red for false; text ink 0 and paper 15 differ.
  const uint8_t* green = screen.colourTable[5];
  const uint8_t* red = screen.colourTable[10];
  // Entry 5 has more green than red, entry 10 more red than green.
  EXPECT_GT(green[1], green[0]);
  EXPECT_GT(red[0], red[1]);
  EXPECT_NE(std::memcmp(screen.colourTable[0], screen.colourTable[15], 3), 0);
  // Neither pointer is invisible.
  auto visible = [](const uint16_t* shape) {
    for (int r = 0; r < 16; ++r)
      if (shape[r] != 0xFFFF || shape[16 + r] != 0) return true;
    return false;
  };
  EXPECT_TRUE(visible(artwork.arrowCursor));
  EXPECT_TRUE(visible(artwork.connectCursor));
}

}  // namespace
}  // namespace vtx::test
