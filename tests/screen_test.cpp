/*
 * Tests for the two-page display: plotting pixels, solid and dashed lines, page flipping, the
 * colour table, recolouring and the grid. Plotted pixels are checked only after FlushPixels, so
 * the tests always flush before reading a page. A colour is split across both pages, two bits on
 * each. BeginFrame sends writes to the hidden page and ShowFrame flips it in. Each write marks the
 * rows it changed on the shown page so a viewer can tell what to redraw. The fixture builds
 * expected pixel sets as coordinate sets and compares them with whole-page scans.
 */
#include "display/screen.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "display/text.h"
#include "test_support.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Each test starts from the program state ProgramTest resets, then InitScreen; before any
// BeginFrame, plots land on page A, which is also the shown page.
class ScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InitScreen();
  }
  // The pixels of page `page` whose value is not 0.
  static Pixels Drawn(int page) {
    Pixels p;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        if (PageValueAt(page, x, y) != 0) p.insert({x, y});
    return p;
  }
  // Both ends of each run are included, so {10, 13} gives four pixels.
  static Pixels Row(int y, std::vector<std::pair<int, int>> runs) {
    Pixels p;
    for (auto [a, b] : runs)
      for (int x = a; x <= b; ++x) p.insert({x, y});
    return p;
  }
  static Pixels Column(int x, std::vector<std::pair<int, int>> runs) {
    Pixels p;
    for (auto [a, b] : runs)
      for (int y = a; y <= b; ++y) p.insert({x, y});
    return p;
  }
};

// The bad points lie just past each edge, plus -32768; the screen is flushed after each one, so
// every point on its own must leave both pages untouched.
TEST_F(ScreenTest, PixelsOffTheScreenAreDropped) {
  for (auto [x, y] : std::vector<std::pair<int, int>>{{640, 10}, {-1, 10}, {10, 480}, {10, -1}, {-32768, 0}}) {
    PlotPixel(x, y, 15);
    FlushPixels();
  }
  EXPECT_TRUE(Drawn(PAGE_A).empty());
  EXPECT_TRUE(Drawn(PAGE_B).empty());
  // The corners themselves are on the screen.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 0}, {0, 479}, {639, 479}}) PlotPixel(x, y, 15);
  FlushPixels();
  EXPECT_EQ(Drawn(PAGE_A), (Pixels{{0, 0}, {639, 0}, {0, 479}, {639, 479}}));
}

// Pixels 0 and 7 share a group of eight and pixel 8 starts the next, so a flush must deliver both
// groups. Colour 5 shows as 1 on page A, its low two bits.
TEST_F(ScreenTest, PixelsInOneGroupAndTheNextAllArriveByTheFlush) {
  PlotPixel(0, 0, 5);
  PlotPixel(7, 0, 5);
  PlotPixel(8, 0, 5);
  FlushPixels();
  EXPECT_EQ(Drawn(PAGE_A), (Pixels{{0, 0}, {7, 0}, {8, 0}}));
  EXPECT_EQ(ShownValue(8, 0), 1);
}

TEST_F(ScreenTest, DashedLinesFollowTheGapPatternFromTheirStart) {
  struct Case {
    const char* what;
    int fromX, fromY, toX, toY;
    Pixels expected;
  } cases[] = {
      {"horizontal", 10, 20, 25, 20, Row(20, {{10, 13}, {18, 21}})},
      {"horizontal, drawn right to left", 25, 20, 10, 20, Row(20, {{10, 13}, {18, 21}})},
      // The vertical run takes the pattern on from the horizontal one, whose
      // single pixel used bit 7: (10, 20) again with bit 6, then 21, 22; 23..26 skipped.
      {"vertical", 10, 20, 10, 30, Column(10, {{20, 22}, {27, 30}})},
      {"single point", 50, 60, 50, 60, Pixels{{50, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pages and pen are reset for each case, so no earlier case's pixels or pattern position
    // carry over.
    ResetScreen();
    InitScreen();
    MoveTo(c.fromX, c.fromY);
    // The high byte 0x0F is the dash pattern and the low byte is colour 15. Set bits are gaps,
    // taken from bit 7 downward. For 10..25 that draws 10-13, skips 14-17, draws 18-21 and skips
    // 22-25. Drawing right to left gives the same pixels, so the horizontal run is counted from
    // its left end.
    LineTo(c.toX, c.toY, 0x0F0F);
    FlushPixels();
    EXPECT_EQ(Drawn(PAGE_A), c.expected);
    EXPECT_EQ(screen.penX, c.toX);
    EXPECT_EQ(screen.penY, c.toY);
    // The set is ordered, so begin() is the leftmost, then topmost, expected pixel; colour 15
    // shows as 3 there.
    EXPECT_EQ(ShownValue(c.expected.begin()->first, c.expected.begin()->second), 3) << "colour 15";
  }
}

TEST_F(ScreenTest, ThePatternStartsAgainWithEveryLine) {
  MoveTo(10, 20);
  // The second line starts at bit 7 again, so 25 is drawn, 29-32 skipped, 33-36 drawn and 37-40
  // skipped.
  LineTo(25, 20, 0x0F0F);  // ends after 16 positions plus the vertical one
  LineTo(40, 20, 0x0F0F);
  FlushPixels();
  Pixels expected = Row(20, {{10, 13}, {18, 21}, {25, 28}, {33, 36}});
  EXPECT_EQ(Drawn(PAGE_A), expected);
}

TEST_F(ScreenTest, AMoveAlongBothAxesDrawsTheTopAndLeftSides) {
  for (auto [from, to] : std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>>{
           {{10, 10}, {20, 15}}, {{20, 15}, {10, 10}}, {{20, 10}, {10, 15}}}) {
    ResetScreen();
    InitScreen();
    MoveTo(from.first, from.second);
    // With no dash bits and colour 10, all three directions draw row 10 from x 10 to 20 and column
    // 10 from y 10 to 15. The sides are always taken at the smaller coordinates.
    LineTo(to.first, to.second, 0x000A);
    FlushPixels();
    Pixels expected = Row(10, {{10, 20}});
    for (auto p : Column(10, {{10, 15}})) expected.insert(p);
    EXPECT_EQ(Drawn(PAGE_A), expected) << "from (" << from.first << ", " << from.second << ")";
    EXPECT_EQ(ShownValue(15, 10), 2);
  }
}

// Page A gets the low two bits of the colour and page B the high two. For example, 6 is binary
// 0110, which gives 2 on A and 1 on B.
TEST_F(ScreenTest, ColoursSplitIntoTwoBitsPerPage) {
  struct Case {
    Colour colour;
    int onA, onB;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {4, 0, 1}, {5, 1, 1}, {10, 2, 2}, {15, 3, 3}, {6, 2, 1}};
  for (const Case& c : cases) {
    ResetScreen();
    InitScreen();
    // Filling every page with 3 first makes writing value 0 a real change, so colour 0 is tested
    // too.
    std::memset(screen.pages, 3, sizeof screen.pages);  // so that 0 shows as a change
    PlotPixel(5, 5, c.colour);
    FlushPixels();
    EXPECT_EQ(PageValueAt(PAGE_A, 5, 5), c.onA) << "colour " << c.colour << " on page A";
    BeginFrame();  // drawing page B, cleared
    PlotPixel(5, 5, c.colour);
    FlushPixels();
    EXPECT_EQ(PageValueAt(PAGE_B, 5, 5), c.onB) << "colour " << c.colour << " on page B";
  }
}

TEST_F(ScreenTest, TheShownPageStaysUntilShowFrame) {
  PlotPixel(100, 100, 15);
  FlushPixels();
  // Page B is filled with stale values so the test can show that BeginFrame clears it.
  std::memset(screen.pages[PAGE_B], 2, sizeof screen.pages[PAGE_B]);  // old contents
  const uint32_t before = screen.view.version;

  BeginFrame();
  EXPECT_EQ(screen.drawingPage, PAGE_B);
  EXPECT_EQ(screen.shownPage, PAGE_A);
  EXPECT_TRUE(Drawn(PAGE_B).empty()) << "the hidden page starts cleared";
  // Every third row is drawn in colour 10, value 2, on the hidden page only. The shown picture and
  // view.version must stay as they were.
  for (int y = 0; y < 480; y += 3) {
    MoveTo(0, y);
    LineTo(639, y, 0x000A);
  }
  FlushPixels();
  EXPECT_EQ(Drawn(PAGE_A), (Pixels{{100, 100}}));
  EXPECT_EQ(ShownValue(100, 100), 3);
  EXPECT_EQ(ShownValue(0, 0), 0);
  EXPECT_EQ(screen.view.shownPage, screen.pages[PAGE_A]);
  EXPECT_EQ(screen.view.version, before) << "nothing visible changed";

  ShowFrame();
  EXPECT_EQ(screen.shownPage, PAGE_B);
  EXPECT_EQ(screen.view.shownPage, screen.pages[PAGE_B]);
  EXPECT_NE(screen.view.version, before);
  EXPECT_EQ(ShownValue(0, 0), 2);
  EXPECT_EQ(ShownValue(100, 100), 0);
  EXPECT_TRUE(PixelIs(0, 3, 10));
  EXPECT_TRUE(PixelIs(0, 1, 0));
  EXPECT_EQ(services.hideCount, 1) << "every hide matched by a show (the pointer starts hidden)";

  // The next frame goes back to page A.
  BeginFrame();
  EXPECT_EQ(screen.drawingPage, PAGE_A);
  EXPECT_TRUE(Drawn(PAGE_A).empty());
}

// The rows of the shown page each write marks as changed: those whose
// pixels it changed there, every row at a flip, none for the hidden page or
// the colours; each mark a version the view has reached.
TEST_F(ScreenTest, EachWriteMarksTheShownRowsItChanged) {
  // A flip is expected to mark every row, so the list holds every row index.
  std::vector<int> every(SCREEN_HEIGHT);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) every[y] = y;
  struct Case {
    const char* what;
    void (*draw)();
    std::vector<int> rows;
  };
  // In "dashes down", pattern 0xF0 gaps bits 7 to 4. The one-pixel horizontal part and rows 10 to
  // 12 fall in gaps, so only rows 13 and 14 are drawn and marked.
  const Case cases[] = {
      {"a pixel", [] { PlotPixel(5, 7, 15); }, {7}},
      {"a pixel as it was", [] { PlotPixel(5, 7, 0); }, {}},
      {"pixels off the screen", [] { PlotPixel(-1, 7, 15); PlotPixel(5, 480, 15); }, {}},
      {"a line across", [] { MoveTo(-5, 9); LineTo(700, 9, 15); }, {9}},
      {"a corner", [] { MoveTo(3, 10); LineTo(8, 12, 10); }, {10, 11, 12}},
      {"dashes down", [] { MoveTo(3, 10); LineTo(3, 14, 0xF00F); }, {13, 14}},
      {"drawn behind", [] { BeginFrame(); PlotPixel(5, 7, 15); MoveTo(0, 9); LineTo(639, 9, 15); }, {}},
      {"a flip", [] { BeginFrame(); ShowFrame(); }, every},
      {"colours", [] { SetColourTableEntry(5, 1, 2, 3); SetPaletteRegisters(PALETTE_REGISTERS); }, {}},
  };
  for (const Case& c : cases) {
    ResetScreen();
    InitScreen();
    const uint32_t before = screen.view.version;
    // The row versions are copied before drawing, so any row whose version moved counts as marked.
    const std::vector<uint32_t> was(std::begin(screen.view.rowVersions), std::end(screen.view.rowVersions));
    c.draw();
    std::vector<int> marked;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      if (screen.view.rowVersions[y] == was[y]) continue;
      marked.push_back(y);
      EXPECT_GT(screen.view.rowVersions[y], before) << c.what << ", row " << y;
      EXPECT_LE(screen.view.rowVersions[y], screen.view.version) << c.what << ", row " << y;
    }
    EXPECT_EQ(marked, c.rows) << c.what;
  }
}

TEST_F(ScreenTest, EitherPageShowsPageValuePAsColourTableEntry5P) {
  SetColourTableEntry(0, 1, 2, 3);
  SetColourTableEntry(5, 0, 63, 0);
  SetColourTableEntry(10, 63, 0, 0);
  SetColourTableEntry(15, 63, 63, 63);
  SetColourTableEntry(4, 9, 9, 9);  // would show if page B's values were taken as entries
  // Entry 5p is used for page value p, so values 0 to 3 show entries 0, 5, 10 and 15. The 6-bit
  // components are widened so that 1, 2 and 3 give 04, 08 and 0C and 63 gives FF.
  const uint32_t expected[4] = {0x04080C, 0x00FF00, 0xFF0000, 0xFFFFFF};
  for (int page = 0; page < 2; ++page) {
    for (int p = 0; p < 4; ++p) EXPECT_EQ(screen.view.colours[p], expected[p]) << "page " << page << " value " << p;
    // The flip lets the second round check the mapping while page B is the shown page.
    BeginFrame();
    ShowFrame();
  }
}

TEST_F(ScreenTest, RecolourRectChangesPaperAndKeepsInk) {
  MakeCodeFont();
  MoveTo(100, 100);
  SetTextColours(0, 15);
  DrawString(MarkedText("AB"));
  FlushPixels();
  std::vector<uint8_t> before(screen.pages[PAGE_A], screen.pages[PAGE_A] + sizeof screen.pages[PAGE_A]);

  // The paper was colour 15 (value 3 on A) and becomes 5 (value 1), while the ink, colour 0, stays
  // 0.
  RecolourRect(100, 100, 12, 12, 5);
  EXPECT_EQ(CountValue(100, 100, 111, 111, 3), 0) << "no paper 15 left";
  EXPECT_EQ(ReadText(100, 100, 2, 0), "AB") << "the letters stay in ink 0";
  EXPECT_EQ(ShownValue(100, 101), 1) << "paper between the strokes of A (bit 1 of 65 clear)";
  EXPECT_EQ(services.hideCount, 1) << "every hide matched by a show";

  // Recolouring back to 15 must restore every byte, so the ink and the paper never merge.
  RecolourRect(100, 100, 12, 12, 15);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.pages[PAGE_A])) << "back as it was";
}

TEST_F(ScreenTest, RecolourRectLeavesEverythingOutsideIt) {
  std::memset(screen.pages[PAGE_A], 3, sizeof screen.pages[PAGE_A]);
  // The arguments are left, top, width and height, with the right and bottom edges excluded.
  // Colour 10 is value 2, so exactly 5 × 3 = 15 pixels change.
  RecolourRect(10, 20, 5, 3, 10);
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 10 && x < 15 && y >= 20 && y < 23;
      EXPECT_EQ(ShownValue(x, y), inside ? 2 : 3);
      changed += inside;
    }
  EXPECT_EQ(changed, 15);
}

TEST_F(ScreenTest, TheGridHasDotsEightPixelsApartAndLargeOnesEveryFourth) {
  DrawGrid();
  // Dots every 8 pixels give 80 × 60 = 4800 dots. The large ones, value 3, fall where both
  // coordinates are multiples of 32, giving 20 × 15 = 300.
  EXPECT_EQ(CountValue(0, 0, 639, 479, 2) + CountValue(0, 0, 639, 479, 3), 4800);
  EXPECT_EQ(CountValue(0, 0, 639, 479, 3), 20 * 15);
  EXPECT_EQ(ShownValue(0, 0), 3);
  EXPECT_EQ(ShownValue(8, 0), 2);
  EXPECT_EQ(ShownValue(32, 32), 3);
  EXPECT_EQ(ShownValue(32, 40), 2);
  // 632 and 472 are multiples of 8 but not of 32, so the last dot is small; 608 = 19 × 32 and 448
  // = 14 × 32 give a large one.
  EXPECT_EQ(ShownValue(632, 472), 2);
  EXPECT_EQ(ShownValue(608, 448), 3);
  EXPECT_EQ(ShownValue(9, 8), 0);
  EXPECT_EQ(services.hideCount, 1) << "every hide matched by a show";
}

}  // namespace
}  // namespace vtx::test
