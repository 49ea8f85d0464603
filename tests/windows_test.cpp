/*
 * Checks DrawWindow with artwork made up for the test: each frame piece can carry a marker pixel
 * and a four-bit id, so a scan of the screen finds where every piece was put. Other tests draw
 * with unmarked pieces on a screen filled with 2, to prove that a window paints every pixel of its
 * rectangle, paints nothing outside it, and drops the pixels that fall off the 640x480 screen.
 */
#include "display/windows.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "test_support.h"

namespace vtx::test {
namespace {

// Frame pieces for the placement test: a colour-10 dot at the top-left
// pixel marks where a piece was put, the next four pixels say which piece
// it is (15 for a set bit, 5 for a clear one), the rest is 5 with holes of 0.
enum Piece { TOP_LEFT = 1, TOP, TOP_RIGHT, LEFT, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT };

// Every seventh pixel is 0, starting with the first, so an unmarked piece paints colour 0 at its
// top-left. Marked, the id goes low bit first: TOP_RIGHT, 3, becomes 15, 15, 5, 5.
void MakePiece(Image& image, int w, int h, int id, bool marked) {
  MakeSolid(image, w, h, 5);
  for (int i = 0; i < w * h; i += 7) image.pixels[i] = 0;
  if (!marked) return;
  image.pixels[0] = 10;
  for (int k = 0; k < 4; ++k) image.pixels[1 + k] = ((id >> k) & 1) ? 15 : 5;
}

void MakeFrame(bool marked) {
  MakePiece(artwork.frameTopLeft, 12, 24, TOP_LEFT, marked);
  MakePiece(artwork.frameTop, 6, 24, TOP, marked);
  MakePiece(artwork.frameTopRight, 30, 24, TOP_RIGHT, marked);
  MakePiece(artwork.frameLeft, 12, 12, LEFT, marked);
  MakePiece(artwork.frameRight, 12, 12, RIGHT, marked);
  MakePiece(artwork.frameBottomLeft, 12, 30, BOTTOM_LEFT, marked);
  MakePiece(artwork.frameBottom, 6, 30, BOTTOM, marked);
  MakePiece(artwork.frameBottomRight, 12, 30, BOTTOM_RIGHT, marked);
}

// Undoes MakePiece's id coding: the four pixels after the marker, where colour 15 shows as 3, give
// the id back.
int PieceAt(int x, int y) {
  int id = 0;
  for (int k = 0; k < 4; ++k)
    if (ShownValue(x + 1 + k, y) == 3) id |= 1 << k;
  return id;
}

class WindowsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InitScreen();
    MakeCodeFont();
  }
  void TearDown() override {
    DumpScreenOnFailure(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ProgramTest::TearDown();
  }
};

TEST_F(WindowsTest, FramePiecesGoRoundTheClientArea) {
  MakeFrame(true);
  const WindowGeometry g = PRINT_WINDOW;  // 26 columns, 9 rows
  DrawWindow(g, MarkedText("Print"));

  std::map<std::pair<int, int>, int> expected;
  const int L = g.Left(), R = g.Right(), T = g.Top(), B = g.Bottom();
  expected[{L, T}] = TOP_LEFT;
  // 26 columns less 4 gives 23 top pieces of 6 pixels, 138 wide, ending at R - 18, where the
  // 30-wide top-right piece begins and runs to R + 11.
  for (int i = 0; i <= g.cols - 4; ++i) expected[{6 * g.col + 6 * i, T}] = TOP;
  expected[{R - 18, T}] = TOP_RIGHT;
  // One 12-pixel left and right piece per text row; the bottom band takes one 6-pixel piece per
  // column, 26 in all.
  for (int i = 0; i < g.rows; ++i) {
    expected[{L, 12 * g.row + 12 * i}] = LEFT;
    expected[{R, 12 * g.row + 12 * i}] = RIGHT;
  }
  expected[{L, B}] = BOTTOM_LEFT;
  for (int i = 0; i < g.cols; ++i) expected[{6 * g.col + 6 * i, B}] = BOTTOM;
  expected[{R, B}] = BOTTOM_RIGHT;

  std::map<std::pair<int, int>, int> found;
  // The marker colour shows as 2, so comparing whole maps catches both a missing piece and a stray
  // one.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (ShownValue(x, y) == 2) found[{x, y}] = PieceAt(x, y);
  EXPECT_EQ(found, expected);

  int tops = 0, bottoms = 0;
  for (const auto& [at, piece] : found) {
    tops += piece == TOP;
    bottoms += piece == BOTTOM;
  }
  EXPECT_EQ(tops, 23);
  EXPECT_EQ(bottoms, 26);

  // Client area in colour 15, and the title in the top band.
  EXPECT_EQ(CountValue(6 * g.col, 12 * g.row, R - 1, B - 1, 3), 6 * g.cols * 12 * g.rows);
  // The title's 7-pixel cells start 12 pixels right of the client area, in the band 18 pixels
  // above it.
  int x = 6 * g.col + 12, y = 12 * g.row - 18;
  std::string title;
  for (int k = 0; k < 5; ++k) title += static_cast<char>(ReadCell(x + 7 * k, y, 15));
  EXPECT_EQ(title, "Print");
  EXPECT_EQ(textColours.ink, 15);
  EXPECT_EQ(textColours.paper, -1);
}

TEST_F(WindowsTest, AWindowCoversItsRectangleOpaquelyAndNothingElse) {
  // Unmarked, so the scan below sees only colour 5 and the zero holes.
  MakeFrame(false);
  struct Case {
    WindowGeometry g;
    int x0, y0, x1, y1;  // the rectangle it covers
    const char* title;
  } cases[] = {
      {ABOUT_WINDOW, 144, 84, 485, 389, "About"},
      {CAUTION_WINDOW, 102, 72, 299, 209, "Caution!"},
      {FILE_WINDOW, 54, 36, 437, 317, "Load Circuit File"},
      {{3, 3, 3, 1}, 6, 12, 47, 77, "A"},  // the narrowest window drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g.col) + "," + std::to_string(c.g.row));
    // The rectangle follows from the pieces: the top-right piece ends 11 past Right and the
    // 30-pixel bottom pieces end 29 below Bottom.
    ASSERT_EQ(c.g.Left(), c.x0);
    ASSERT_EQ(c.g.Right() + 11, c.x1);
    ASSERT_EQ(c.g.Top(), c.y0);
    ASSERT_EQ(c.g.Bottom() + 29, c.y1);
    // Refilling with 2 before each window lets one scan count both pixels changed outside and
    // pixels left unpainted inside.
    std::memset(screen.pages[screen.shownPage], 2, sizeof screen.pages[0]);
    DrawWindow(c.g, MarkedText(c.title));
    int changedOutside = 0, keptInside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        const bool kept = ShownValue(x, y) == 2;
        changedOutside += !inside && !kept;
        keptInside += inside && kept;
      }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(keptInside, 0) << "nothing below shows through";
    // A zero pixel is painted, not skipped as transparent.
    EXPECT_EQ(ShownValue(c.x0, c.y0), 0) << "a zero pixel of a piece paints colour 0";
  }
}

TEST_F(WindowsTest, PartsOffTheScreenAreDroppedPixelByPixel) {
  MakeFrame(false);
  std::memset(screen.pages[screen.shownPage], 2, sizeof screen.pages[0]);
  DrawWindow(HELP_WINDOW, MarkedText("Help"));  // from y 0 to 473
  EXPECT_EQ(ShownValue(18, 0), 0) << "top-left piece, zero pixel";
  EXPECT_EQ(ShownValue(18, 474), 2);

  std::memset(screen.pages[screen.shownPage], 2, sizeof screen.pages[0]);
  // This window runs off the right and bottom edges. The counts show everything left of x 588 and
  // above y 432 untouched, and the visible corner fully painted.
  DrawWindow(100, 38, 10, 5, MarkedText("Off"));  // x 588 to 671, y 432 to 551
  EXPECT_EQ(CountValue(0, 0, 587, 479, 2), 588 * 480);
  EXPECT_EQ(CountValue(0, 0, 639, 431, 2), 640 * 432);
  EXPECT_EQ(CountValue(588, 432, 639, 479, 2), 0);
}

}  // namespace
}  // namespace vtx::test
