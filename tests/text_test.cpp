/*
 * Checks the text routines against the code font, whose glyphs can be read back cell by cell. Each
 * test paints a known background, draws, flushes the pixels and reads the shown page. The cases
 * cover cursor moves for CR and LF, texts that end at the byte with bit 7 set, see-through paper,
 * transparent images, decimal numbers, menu strings, shadowed titles and MarkedText.
 */
#include "display/text.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/screen.h"
#include "test_support.h"

namespace vtx::test {
namespace {

class TextTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The code font lets ReadCell and ReadText decode every character drawn on the page.
    InitScreen();
    MakeCodeFont();
  }
  // Fills the shown page with colour 10, so that any drawing shows.
  static void Background() { std::memset(screen.pages[screen.shownPage], 2, sizeof screen.pages[0]); }
  // True only while every byte of the shown page still holds 2, the value Background wrote; tests
  // that should draw nothing visible rely on it.
  static bool Untouched() {
    const uint8_t* p = screen.pages[screen.shownPage];
    for (size_t i = 0; i < sizeof screen.pages[0]; ++i)
      if (p[i] != 2) return false;
    return true;
  }
};

TEST_F(TextTest, CarriageReturnAndLineFeedOnlyMoveTheCursor) {
  Background();
  textLeftMargin = 30;
  MoveTo(100, 50);
  // CR sends penX back to textLeftMargin (100 to 30) and leaves penY; the LF below adds one
  // 12-pixel line, 50 to 62.
  DrawChar(13);
  EXPECT_EQ(screen.penX, 30);
  EXPECT_EQ(screen.penY, 50);
  DrawChar(10);
  EXPECT_EQ(screen.penX, 30);
  EXPECT_EQ(screen.penY, 62);
  FlushPixels();
  EXPECT_TRUE(Untouched());
  // A CR LF pair in a text starts the next line at the margin.
  DrawString(MarkedText("AB\r\nC"));
  FlushPixels();
  EXPECT_EQ(ReadText(30, 62, 2, 0), "AB");
  EXPECT_EQ(ReadCell(30, 74, 0), 'C');
  // Starting at (30, 62): A is at 30 and B at 36, CR goes back to 30, LF goes down to 74, and C is
  // at 30, so the pen ends at 36, 74.
  EXPECT_EQ(screen.penX, 36);
  EXPECT_EQ(screen.penY, 74);
}

TEST_F(TextTest, ATextEndsAtItsMarkedLastCharacter) {
  Background();
  const uint8_t single[] = {0xC1};
  MoveTo(20, 30);
  // 0xC1 is 'A' with bit 7 set: a one-byte text, drawn as a plain 'A', moving the pen one 6-pixel
  // cell.
  DrawString(single);
  FlushPixels();
  EXPECT_EQ(ReadCell(20, 30, 0), 'A');
  EXPECT_EQ(screen.penX, 26);
  EXPECT_EQ(screen.penY, 30);

  const uint8_t text[] = {'x', 'y', 'z' | 0x80, 'Q', 'R' | 0x80};
  MoveTo(20, 60);
  DrawString(text);
  FlushPixels();
  // Drawing stops after 'z', so 'Q' and 'R' never show: the fourth cell reads blank and penX is 20
  // + 3 * 6 = 38.
  EXPECT_EQ(ReadText(20, 60, 4, 0), "xyz ");
  EXPECT_EQ(screen.penX, 38);
}

TEST_F(TextTest, PaperMinusOneLeavesTheBackgroundBetweenStrokes) {
  Background();
  // 'H' (0x48): column 0 of rows 0..2 is background in the glyph.
  SetTextColours(0, -1);
  MoveTo(10, 10);
  DrawChar('H');
  SetTextColours(0, 15);
  MoveTo(40, 10);
  DrawChar('H');
  FlushPixels();
  // (10, 10) is column 0, row 0 of 'H', which is blank in the code font: it shows 2 under
  // see-through paper and 3 where paper 15 was painted.
  EXPECT_EQ(ShownValue(10, 10), 2) << "background kept";
  EXPECT_EQ(ShownValue(40, 10), 3) << "paper painted";
  EXPECT_EQ(ReadCell(10, 10, 0), 'H');
  EXPECT_EQ(ReadCell(40, 10, 0), 'H');
  EXPECT_EQ(CountValue(40, 10, 45, 21, 2), 0) << "the whole cell is painted";
  // The box one pixel larger on each side is 8 by 14 = 112 pixels; less the 6 by 12 cell, that
  // leaves 40 background pixels.
  EXPECT_EQ(CountValue(39, 9, 46, 22, 2), 8 + 8 + 12 + 12) << "and nothing around it";
  // The ink of a glyph is the text colour, never the stored one.
  SetTextColours(5, 10);
  MoveTo(70, 10);
  DrawChar('H');
  FlushPixels();
  EXPECT_EQ(ReadCell(70, 10, 5), 'H');
  // With ink 5 on paper 10, the cell holds no value 3, which is how colour 15 showed above.
  EXPECT_EQ(CountValue(70, 10, 75, 21, 3), 0);
}

TEST_F(TextTest, TransparentImagesSkipTheirZeroPixels) {
  Image image{};
  image.width = 3;
  image.height = 2;
  const uint8_t pixels[6] = {0, 5, 0, 15, 0, 10};
  std::memcpy(image.pixels, pixels, 6);
  Background();
  // Zero pixels are skipped only when the last argument is true; the opaque copy draws them as
  // value 0.
  DrawImage(100, 200, image, true);
  DrawImage(200, 200, image, false);
  FlushPixels();
  const int transparent[6] = {2, 1, 2, 3, 2, 2};
  const int opaque[6] = {0, 1, 0, 3, 0, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ShownValue(100 + i % 3, 200 + i / 3), transparent[i]) << "pixel " << i;
    EXPECT_EQ(ShownValue(200 + i % 3, 200 + i / 3), opaque[i]) << "pixel " << i;
  }
  // The transparent copy changes 2 pixels (colour 10 shows as 2, like the background) and the
  // opaque copy changes 5, so 7 in all.
  EXPECT_EQ(CountValue(0, 0, 639, 479, 2), 640 * 480 - 7);
}

TEST_F(TextTest, NumbersAreDecimalWithoutLeadingZeros) {
  struct Case {
    int n;
    const char* digits;
  } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {500, "500"}, {32767, "32767"}};
  for (const Case& c : cases) {
    Background();
    MoveTo(50, 40);
    DrawNumber(c.n);
    FlushPixels();
    const int len = static_cast<int>(std::strlen(c.digits));
    EXPECT_EQ(screen.penX, 50 + 6 * len) << c.n;
    // Reading one cell past the digits checks that nothing follows them; penX advances 6 per
    // digit, so 32767 ends at 50 + 30.
    EXPECT_EQ(ReadText(50, 40, len + 1, 0), std::string(c.digits) + " ") << c.n;
  }
}

TEST_F(TextTest, MenuStringsEndAtTheMarkedSpaceAndDrawHighCodes) {
  Background();
  const uint8_t empty[] = {0xA0, 'A', 0xC1};
  MoveTo(10, 10);
  // 0xA0 is a space with bit 7 set, which ends a menu string; as the first byte, it ends the
  // string before anything is drawn, so the page and the pen stay as they were.
  DrawMenuString(empty);
  FlushPixels();
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(screen.penX, 10);

  const uint8_t item[] = {'G', 'r', 'i', 'd', 0xFB, 0xC4, 0xA0, 'X'};
  DrawMenuString(item);
  FlushPixels();
  EXPECT_EQ(screen.penX, 10 + 36);
  // 0xFB and 0xC4 are drawn as they are and do not end the string; only the marked space after
  // them does, which gives six cells, 36 pixels.
  EXPECT_EQ(ReadText(10, 10, 6, 0), "Grid\xFB\xC4");
  EXPECT_EQ(ReadCell(46, 10, 0), ' ') << "the 0xA0 is not drawn";
}

TEST_F(TextTest, TitlesStandSevenPixelsApartOverAShadow) {
  Background();
  DrawTitle(100, 50, MarkedText("Voltarix!"));
  FlushPixels();
  EXPECT_EQ(screen.penX, 162) << "8 times 7 plus 6";
  EXPECT_EQ(screen.penY, 50);
  EXPECT_EQ(textColours.ink, 15);
  EXPECT_EQ(textColours.paper, -1);

  // One character: the face in 15 covers x..x+6, rows y..y+11; the shadow in
  // 0 shows one row lower, x+1..x+7; the rest stays.
  ResetScreen();
  InitScreen();
  Background();
  const uint8_t a[] = {0xC1};
  // Row 210 is y + 10, inside the face; row 212 is one row below the face's last row, where only
  // the shadow reaches.
  DrawTitle(300, 200, a);
  FlushPixels();
  for (int x = 300; x <= 306; ++x) EXPECT_EQ(ShownValue(x, 210), 3) << x;
  EXPECT_EQ(ShownValue(299, 210), 2);
  EXPECT_EQ(ShownValue(307, 210), 0) << "shadow right of the face";
  EXPECT_EQ(ShownValue(308, 210), 2);
  for (int x = 301; x <= 307; ++x) EXPECT_EQ(ShownValue(x, 212), 0) << "shadow row " << x;
  EXPECT_EQ(ShownValue(300, 212), 2);
  EXPECT_EQ(ShownValue(308, 212), 2);
  EXPECT_EQ(ShownValue(300, 199), 2) << "nothing above the face";
  // A lone title character moves the pen 6, as the last of the nine did above.
  EXPECT_EQ(screen.penX, 306);
}

TEST_F(TextTest, MarkedTextSetsBitSevenOfTheLastCharacterOnly) {
  MarkedText t("File");
  EXPECT_EQ(std::vector<uint8_t>(t.bytes, t.bytes + 4), (std::vector<uint8_t>{'F', 'i', 'l', 'e' | 0x80}));
}

}  // namespace
}  // namespace vtx::test
