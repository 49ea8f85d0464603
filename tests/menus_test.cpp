/*
 * Tests the menu bar by feeding scripted pointer, button and key input to RunMenus, then checking
 * the key it pushes into the keyboard buffer and the pixels it leaves on the screen. MenusTest
 * draws a full screen in SetUp. DriveMenus then calls RunMenus between two-retrace waits, as the
 * main loop does, until a key is waiting or the script runs out, and reports which of the two
 * happened. CountColour, GlyphShown and GlyphHasInk read back screen pixels and font glyphs, and
 * the position constants aim the pointer at titles and item rows. MenuScenarioTest runs the whole
 * program to check that a chosen item's command runs.
 */
#include "ui/menus.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "model/circuit.h"
#include "test_support.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"

namespace vtx::test {
namespace {

// Counts the shown pixels of colour c in a rectangle.
int CountColour(int x0, int y0, int w, int h, Colour c) {
  // Scans the w × h rectangle from (x0, y0) row by row, adding one for each pixel PixelIs reports
  // as colour c.
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += PixelIs(x, y, c) ? 1 : 0;
  return n;
}

// True when the glyph `code` shows at (x, y) in ink 0 on paper `paper`.
bool GlyphShown(int x, int y, int code, Colour paper) {
  // The glyph must match pixel for pixel: nonzero glyph pixels must show as colour 0, and zero
  // pixels must show as paper.
  const Glyph& g = font.glyphs[code];
  for (int Y = 0; Y < GLYPH_HEIGHT; ++Y)
    for (int X = 0; X < GLYPH_WIDTH; ++X)
      if (!PixelIs(x + X, y + Y, g.pixels[Y * GLYPH_WIDTH + X] != 0 ? 0 : paper)) return false;
  return true;
}

// True when the glyph has at least one nonzero pixel, so a check against it cannot pass on a blank
// glyph by accident.
bool GlyphHasInk(int code) {
  const Glyph& g = font.glyphs[code];
  for (int i = 0; i < GLYPH_WIDTH * GLYPH_HEIGHT; ++i)
    if (g.pixels[i] != 0) return true;
  return false;
}

// Pointer positions: the middle of each title on the bar, and the middle of
// item row k of a pull-down.
constexpr int FILE_X = 20, EDIT_X = 50, VIEW_X = 90, PARTS_X = 130, HELP_X = 170;
// A y inside the bar's row, which spans y 0 to 12.
constexpr int TITLE_Y = 5;
// The middle of item k's rows, 12k + 1 to 12k + 12; for example, item 3 gives 43, inside 37..48.
int ItemY(int k) { return 12 * k + 7; }

// What became of a run of the menus.
struct Drive {
  bool keyWaiting = false;  // a pass ended with a key in the buffer
  bool openAtEnd = false;   // the script ran out while a menu was still open
};

class MenusTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Loads a font and draws the full screen with the pointer shown, so the pixel checks start
    // from the normal program screen.
    LoadArtworkOrStandInFont();
    InitScreen();
    RedrawAll();
    ShowPointer(true);
  }
  void TearDown() override {
    // Saves the screen under the test's name when the test has failed.
    DumpScreenOnFailure(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ProgramTest::TearDown();
  }

  // Calls RunMenus as the main loop does, once every two retraces, until a
  // key is waiting or the script has run out.
  Drive DriveMenus(Script script) {
    // Starts the script. RunMenus is then called repeatedly until the script throws
    // ScriptExhausted.
    Run(std::move(script), 6);
    Drive d;
    // inside records whether the script ran out during RunMenus, which only keeps control while a
    // menu is open, or during the wait between passes, when the bar was idle.
    bool inside = false;
    try {
      for (;;) {
        inside = true;
        RunMenus();
        inside = false;
        // Stops as soon as a key is waiting, so the test can read exactly what the menus pushed.
        if (KeyWaiting()) {
          d.keyWaiting = true;
          return d;
        }
        WaitRetraces(2);
      }
    } catch (const ScriptExhausted&) {
      d.openAtEnd = inside;
    }
    return d;
  }

  // The File pull-down's own pixels: its outline in colour 15.
  static bool FilePullDownShown() { return PixelIs(5, 50, 15) && PixelIs(114, 50, 15); }
};

TEST_F(MenusTest, PressDragAndReleaseOverAnItemPushesItsKey) {
  struct Case { int titleX, item, itemX; KeyCode key; } cases[] = {
      {FILE_X, 1, 30, 'l'},      {FILE_X, 3, 30, 's'},      {FILE_X, 5, 100, 'p'},
      {FILE_X, 7, 8, KEY_ESC},   {EDIT_X, 1, 50, 'u'},      {EDIT_X, 3, 50, KEY_ENTER},
      {EDIT_X, 4, 50, 'v'},      {EDIT_X, 6, 50, 'K'},      {EDIT_X, 8, 145, 'm'},
      {VIEW_X, 1, 90, 'g'},      {PARTS_X, 1, 130, 'a'},    {PARTS_X, 3, 130, 'n'},
      {PARTS_X, 4, 130, 'd'},    {PARTS_X, 5, 130, 'r'},    {PARTS_X, 6, 114, 'x'},
      {PARTS_X, 8, 130, 'f'},    {PARTS_X, 9, 130, 'q'},    {PARTS_X, 11, 130, 'e'},
      {PARTS_X, 12, 130, 't'},   {PARTS_X, 13, 130, 'b'},   {PARTS_X, 14, 130, 'c'},
      {PARTS_X, 16, 221, '"'},   {HELP_X, 1, 170, 'h'},     {HELP_X, 2, 233, '?'},
  };
  for (const auto& c : cases) {
    Script s;
    // Presses on the title, drags to a point four pixels above the item's middle, then to the
    // middle, and releases there.
    s.Move(c.titleX, TITLE_Y).Down().Move(c.itemX, ItemY(c.item) - 4).Move(c.itemX, ItemY(c.item)).Up();
    Drive d = DriveMenus(std::move(s));
    ASSERT_TRUE(d.keyWaiting) << c.titleX << " item " << c.item;
    EXPECT_EQ(ReadKey(), c.key) << c.titleX << " item " << c.item;
    // One choice pushes one key, and the title highlight is cleared afterwards.
    EXPECT_FALSE(KeyWaiting()) << "one key per choice";
    EXPECT_EQ(LitTitle(), -1);
  }
}

TEST_F(MenusTest, DeleteItemPushesTheDeleteKeyItself) {
  Script s;
  s.Move(EDIT_X, TITLE_Y).Down().Move(EDIT_X, ItemY(5)).Up();
  ASSERT_TRUE(DriveMenus(std::move(s)).keyWaiting);
  ASSERT_EQ(services.keyCount, 1);
  // The raw buffer word is 83 × 256 = 21248, with a zero low byte, and ReadKey reports it as -83.
  EXPECT_EQ(services.keys[0], 21248);  // scan code 83, no ASCII
  EXPECT_EQ(ReadKey(), -83);
}

TEST_F(MenusTest, ClickOnTitleKeepsMenuOpenAndClickOnItemChooses) {
  struct Case { int titleX, column, item; KeyCode key; } cases[] = {
      {FILE_X, 1, 3, 's'}, {PARTS_X, 19, 1, 'a'}, {HELP_X, 26, 2, '?'}};
  for (const auto& c : cases) {
    Script s;
    s.Click(c.titleX, TITLE_Y);
    s.Call([&c] { EXPECT_EQ(LitTitle(), c.column) << "released on the title: the menu stays open"; });
    s.Move(c.titleX, ItemY(c.item)).Down();
    s.Call([] { EXPECT_FALSE(KeyWaiting()) << "a press on an item does not choose it"; });
    s.Up();
    Drive d = DriveMenus(std::move(s));
    ASSERT_TRUE(d.keyWaiting) << c.titleX;
    EXPECT_EQ(ReadKey(), c.key);
  }
}

TEST_F(MenusTest, ReleaseOverASeparatorClosesAndPushesNothing) {
  struct Case { int titleX, column, item; } cases[] = {
      {FILE_X, 1, 4}, {FILE_X, 1, 6}, {EDIT_X, 7, 2}, {PARTS_X, 19, 15}};
  for (const auto& c : cases) {
    Script s;
    s.Move(c.titleX, TITLE_Y).Down().Move(c.titleX, ItemY(c.item));
    s.Call([&c] {
      // Colour 5 is the highlight. The pull-down starts at x = 6 × column, and a separator row
      // must never show it.
      EXPECT_EQ(CountColour(6 * c.column, 12 * c.item + 2, 108, 12, 5), 0) << "a separator never turns green";
    });
    s.Up();
    Drive d = DriveMenus(std::move(s));
    EXPECT_FALSE(d.keyWaiting) << c.titleX << " item " << c.item;
    EXPECT_FALSE(d.openAtEnd) << "the release closes the menu";
    // No colour 15 is left where the pull-down was, so closing redrew the screen under it.
    EXPECT_EQ(CountColour(0, 14, 240, 200, 15), 0) << "and redraws the screen";
  }
}

TEST_F(MenusTest, OnlyAPressOnTheTitlesOpensAMenu) {
  // Row 0 is y 0 to 12; the titles cover x 6 to 191.
  struct Case { int x, y; bool opens; } cases[] = {
      {0, 5, false},  {5, 5, false},   {6, 5, true},    {191, 5, true}, {192, 5, false},
      {300, 5, false}, {600, 5, false}, {20, 0, true},  {20, 12, true}, {20, 13, false},
  };
  for (const auto& c : cases) {
    Script s;
    s.Move(c.x, c.y).Down().Up();
    Drive d = DriveMenus(std::move(s));
    EXPECT_EQ(d.openAtEnd, c.opens) << c.x << "," << c.y;
    // Only a press at x below 42 is on File's title, so only that case shows the File pull-down.
    EXPECT_EQ(FilePullDownShown(), c.opens && c.x < 42) << c.x << "," << c.y;
    EXPECT_FALSE(d.keyWaiting);
    // A menu left open would still be drawn. Redrawing and clearing previousButtons makes the next
    // case start from a closed bar with no button held.
    if (d.openAtEnd) RedrawAll();
    menuBar.previousButtons = FALSE_VALUE;
  }
}

TEST_F(MenusTest, ItemRowsAreTwelvePixelsFromYOnePastTheirCellTop) {
  // Item k covers y 12k + 1 to 12k + 12: File's Save As (3) is y 37..48.
  struct Case { int y; KeyCode key; } cases[] = {{36, 'i'}, {37, 's'}, {48, 's'}, {49, 0}};
  for (const auto& c : cases) {
    Script s;
    s.Move(FILE_X, TITLE_Y).Down().Move(FILE_X, c.y).Up();
    Drive d = DriveMenus(std::move(s));
    EXPECT_EQ(d.keyWaiting, c.key != 0) << c.y;
    if (d.keyWaiting) {
      EXPECT_EQ(ReadKey(), c.key) << c.y;
    }
  }
}

TEST_F(MenusTest, PressWhileAlreadyHeldDoesNotOpen) {
  // A button held since before the pass is no fresh press.
  Script s;
  s.Move(FILE_X, TITLE_Y).Down();
  Run(std::move(s), 20);
  WaitRetraces(6);
  ASSERT_TRUE(ButtonsDown());
  // Marks the button as already held at the last pass, so RunMenus sees no fresh press.
  menuBar.previousButtons = TRUE_VALUE;
  RunMenus();  // returns after one pass
  EXPECT_FALSE(FilePullDownShown());
  EXPECT_EQ(LitTitle(), 1) << "the title under the pointer is highlighted all the same";
}

TEST_F(MenusTest, MovingAlongTheBarSwitchesMenus) {
  // With the button held, then with it released.
  for (bool held : {true, false}) {
    Script s;
    s.Move(FILE_X, TITLE_Y).Down();
    if (!held) s.Up();
    s.Call([] { EXPECT_TRUE(FilePullDownShown()); });
    // Moving to another title switches menus whether or not the button is held.
    s.Move(PARTS_X, TITLE_Y);
    s.Call([] {
      // Parts: L = 113, R = 222, B = 205.
      EXPECT_TRUE(PixelIs(113, 100, 15));
      EXPECT_TRUE(PixelIs(222, 100, 15));
      EXPECT_TRUE(PixelIs(223, 150, 5));
      EXPECT_TRUE(PixelIs(150, 207, 5));
      EXPECT_TRUE(GlyphShown(114 + 12, 14, 'A', 15));
      // The File pull-down was erased by the full redraw.
      EXPECT_TRUE(PixelIs(5, 50, 0));
      EXPECT_TRUE(PixelIs(20, 50, 0));
      EXPECT_EQ(CountColour(6, 0, 36, 12, 5), 0) << "File's title no longer green";
      EXPECT_GT(CountColour(114, 0, 42, 12, 5), 0) << "Parts' title green";
      EXPECT_EQ(LitTitle(), 19);
    });
    s.Move(PARTS_X, ItemY(14));
    // With the button released, the move alone only highlights the item, so a new press is needed
    // before the release can choose.
    if (!held) s.Down();
    s.Up();
    Drive d = DriveMenus(std::move(s));
    ASSERT_TRUE(d.keyWaiting) << held;
    EXPECT_EQ(ReadKey(), 'c');
  }
}

TEST_F(MenusTest, ClickOutsideClosesWithoutAChoice) {
  struct Case { int x, y; } cases[] = {
      {400, 300},     // far away
      {20, 12 * 8 + 5},  // under File's last item
      {120, 50},      // right of File's items
      {300, TITLE_Y}, // on the bar beyond the titles
  };
  for (const auto& c : cases) {
    Script s;
    s.Click(FILE_X, TITLE_Y).Move(c.x, c.y);
    s.Call([] { EXPECT_TRUE(FilePullDownShown()) << "moving out alone keeps the menu"; });
    s.Down();
    s.Call([] { EXPECT_FALSE(FilePullDownShown()) << "the press closes it"; });
    s.Up();
    Drive d = DriveMenus(std::move(s));
    EXPECT_FALSE(d.keyWaiting) << c.x << "," << c.y;
    EXPECT_FALSE(d.openAtEnd) << c.x << "," << c.y;
    EXPECT_EQ(LitTitle(), -1);
  }
}

TEST_F(MenusTest, ReleaseOutsideClosesWithoutAChoice) {
  Script s;
  s.Move(FILE_X, TITLE_Y).Down().Move(400, 300).Up();
  Drive d = DriveMenus(std::move(s));
  EXPECT_FALSE(d.keyWaiting);
  EXPECT_FALSE(d.openAtEnd);
  EXPECT_FALSE(FilePullDownShown());
}

TEST_F(MenusTest, TypedKeyClosesTheMenuAndStaysInTheBuffer) {
  Script s;
  // The typed 'z' closes the menu and is left in the buffer for the main loop to handle.
  s.Click(FILE_X, TITLE_Y).Move(FILE_X, ItemY(2)).Key('z');
  Drive d = DriveMenus(std::move(s));
  ASSERT_TRUE(d.keyWaiting);
  EXPECT_FALSE(FilePullDownShown());
  EXPECT_EQ(LitTitle(), -1);
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(MenusTest, ViewItemShowsTheCheckMarkOnlyWhileTheGridIsOn) {
  // Ensures glyph 251 has ink, so it cannot be mistaken for the space shown when the grid is off.
  ASSERT_TRUE(GlyphHasInk(251));
  for (bool grid : {true, false}) {
    drawing.gridOn = grid ? TRUE_VALUE : FALSE_VALUE;
    RedrawAll();
    Script s;
    s.Move(VIEW_X, TITLE_Y).Down().Wait(4);
    // The item starts at x 78; its second character is the mark or a space.
    s.Call([grid] {
      EXPECT_TRUE(GlyphShown(84, 14, grid ? 251 : ' ', 15)) << grid;
      EXPECT_TRUE(GlyphShown(84 + 12, 14, 'G', 15)) << grid;
    });
    s.Move(VIEW_X, ItemY(1)).Up();
    Drive d = DriveMenus(std::move(s));
    ASSERT_TRUE(d.keyWaiting);
    EXPECT_EQ(ReadKey(), 'g');
  }
}

TEST_F(MenusTest, ViewItemFollowsTheGridBetweenOpenings) {
  // The item text is taken at each pass: switching the grid while the bar is
  // idle shows the new state the next time the menu opens.
  drawing.gridOn = TRUE_VALUE;
  RedrawAll();
  Script s;
  s.Move(VIEW_X, TITLE_Y).Down().Wait(4);
  s.Call([] { EXPECT_TRUE(GlyphShown(84, 14, 251, 15)); });
  s.Move(400, 300).Up();
  s.Call([] { drawing.gridOn = FALSE_VALUE; });
  s.Move(VIEW_X, TITLE_Y).Down().Wait(4);
  s.Call([] { EXPECT_TRUE(GlyphShown(84, 14, ' ', 15)); });
  s.Up();
  // The last press leaves View open when the script runs out.
  EXPECT_TRUE(DriveMenus(std::move(s)).openAtEnd);
}

TEST_F(MenusTest, ShiftCountsAsTheButton) {
  Script s;
  // Shift, held and released, stands in for the mouse button: item 2 of Parts gives 'o'.
  s.Move(PARTS_X, TITLE_Y).ShiftDown().Move(PARTS_X, ItemY(2)).ShiftUp();
  Drive d = DriveMenus(std::move(s));
  ASSERT_TRUE(d.keyWaiting);
  EXPECT_EQ(ReadKey(), 'o');
}

TEST_F(MenusTest, HoverHighlightsTheTitleUnderThePointerOnly) {
  Script s;
  s.Move(EDIT_X, TITLE_Y);
  s.Call([] {
    // Edit's title, column 7, covers x 42 to 77: 36 pixels, six columns of six, which matches
    // litTitleWidth.
    EXPECT_GT(CountColour(42, 0, 36, 12, 5), 0);
    EXPECT_EQ(CountColour(42, 0, 36, 12, 15), 0) << "the whole paper of the title turns green";
    EXPECT_EQ(CountColour(6, 0, 36, 12, 5), 0);
    EXPECT_EQ(LitTitle(), 7);
    EXPECT_EQ(menuBar.litTitleWidth, 6);
  });
  s.Move(HELP_X, TITLE_Y);
  s.Call([] {
    EXPECT_EQ(CountColour(42, 0, 36, 12, 5), 0);
    EXPECT_GT(CountColour(42, 0, 36, 12, 15), 0);
    // Help's title starts at x 156, which is 26 × 6.
    EXPECT_GT(CountColour(156, 0, 36, 12, 5), 0);
    EXPECT_EQ(LitTitle(), 26);
  });
  s.Move(300, 200);
  s.Call([] {
    // Off the bar, no title shows any highlight.
    EXPECT_EQ(CountColour(0, 0, 246, 12, 5), 0);
    EXPECT_EQ(LitTitle(), -1);
  });
  Drive d = DriveMenus(std::move(s));
  EXPECT_FALSE(d.openAtEnd);
  EXPECT_FALSE(d.keyWaiting);
}

TEST_F(MenusTest, ItemUnderThePointerIsHighlighted) {
  Script s;
  s.Click(FILE_X, TITLE_Y).Move(FILE_X, ItemY(2));
  s.Call([] {
    // File's item 2 occupies y 26 to 37; it turns fully green with no colour 15 left, while item 1
    // stays unlit.
    EXPECT_EQ(CountColour(6, 26, 108, 12, 15), 0);
    EXPECT_GT(CountColour(6, 26, 108, 12, 5), 0);
    EXPECT_EQ(CountColour(6, 14, 108, 12, 5), 0);
  });
  s.Move(FILE_X, ItemY(3));
  s.Call([] {
    EXPECT_EQ(CountColour(6, 26, 108, 12, 5), 0) << "the old item loses its highlight";
    EXPECT_GT(CountColour(6, 38, 108, 12, 5), 0);
  });
  s.Move(FILE_X, TITLE_Y);
  // Back on the title, the menu stays open but none of items 1 to 7 is highlighted.
  s.Call([] { EXPECT_EQ(CountColour(6, 14, 108, 84, 5), 0); });
  EXPECT_TRUE(DriveMenus(std::move(s)).openAtEnd);
}

TEST_F(MenusTest, ChoosingRedrawsTheScreen) {
  Script s;
  s.Move(FILE_X, TITLE_Y).Down().Move(FILE_X, ItemY(1)).Up();
  ASSERT_TRUE(DriveMenus(std::move(s)).keyWaiting);
  EXPECT_FALSE(FilePullDownShown());
  // After a choice, both the highlight and the pull-down are gone.
  EXPECT_EQ(CountColour(0, 0, 246, 12, 5), 0) << "the bar is redrawn without highlight";
  EXPECT_EQ(CountColour(0, 14, 200, 100, 15), 0) << "nothing of the pull-down is left";
}

TEST_F(MenusTest, FilePullDownGeometry) {
  // Paint colour 10 under the whole area first, so that every pixel the
  // pull-down draws, the colour-0 margin included, can be told apart.
  for (int y = 13; y < 120; ++y)
    for (int x = 0; x < 140; ++x) PlotPixel(x, y, 10);
  // The pointer-hide count is recorded; DrawPullDown must not hide or show the pointer itself.
  const int hides = services.hideCount;
  DrawPullDown(MENUS[0]);
  EXPECT_EQ(services.hideCount, hides);

  // Items 1 to 7 each fill x 6 to 113 in plain colours, with no colour 10 left showing through and
  // no highlight.
  for (int k = 1; k <= 7; ++k) {
    // The items fill x 6..113 with text on paper 15.
    EXPECT_EQ(CountColour(6, 12 * k + 2, 108, 12, 10), 0) << k;
    EXPECT_EQ(CountColour(6, 12 * k + 2, 108, 12, 5), 0) << k;
  }
  EXPECT_TRUE(GlyphShown(6 + 12, 14, 'L', 15));
  EXPECT_TRUE(GlyphShown(6 + 12, 86, 'E', 15));
  EXPECT_TRUE(GlyphShown(6, 50, 196, 15)) << "a separator is a row of line characters";
  EXPECT_TRUE(GlyphShown(6 + 17 * 6, 50, 196, 15));

  // From the outside in: a colour-0 line under the bar, a colour-15 outline at x 5 and 114 and y
  // 13 and 98, a one-pixel green shadow on the right and bottom, and a three-pixel colour-0 margin
  // on three sides.
  EXPECT_EQ(CountColour(5, 12, 110, 1, 0), 110) << "colour-0 line just under the bar";
  for (int x = 5; x <= 114; ++x) {
    EXPECT_TRUE(PixelIs(x, 13, 15)) << x;
    EXPECT_TRUE(PixelIs(x, 98, 15)) << x;
  }
  for (int y = 13; y <= 98; ++y) {
    EXPECT_TRUE(PixelIs(5, y, 15)) << y;
    EXPECT_TRUE(PixelIs(114, y, 15)) << y;
  }
  EXPECT_EQ(CountColour(115, 12, 1, 88, 5), 88) << "green on the right, y 12..99";
  EXPECT_EQ(CountColour(5, 99, 111, 1, 5), 111) << "green at the bottom, x 5..115";
  EXPECT_EQ(CountColour(116, 13, 3, 90, 0), 3 * 90) << "right margin";
  EXPECT_EQ(CountColour(2, 100, 117, 3, 0), 117 * 3) << "bottom margin";
  EXPECT_EQ(CountColour(2, 14, 3, 86, 0), 3 * 86) << "left margin";
  // Just outside: untouched.
  EXPECT_EQ(CountColour(119, 13, 1, 90, 10), 90);
  EXPECT_EQ(CountColour(2, 103, 117, 1, 10), 117);
  EXPECT_EQ(CountColour(1, 14, 1, 89, 10), 89);
  EXPECT_TRUE(PixelIs(2, 13, 10) && PixelIs(3, 13, 10) && PixelIs(4, 13, 10))
      << "the left margin starts one pixel lower";
}

TEST_F(MenusTest, MenuTablesMatchTheirWidths) {
  for (const MenuDefinition& m : MENUS) {
    for (int k = 0; k < m.itemCount; ++k) {
      const uint8_t* item = m.items[k];
      int len = 0;
      while (item[len] != 0xA0 && len < 40) ++len;
      EXPECT_EQ(len, m.menuWidth) << m.titleColumn << " item " << k + 1;
      const bool separator = item[2] == 196;
      // An item is a separator exactly when its key entry is 0, and then every character is 196.
      EXPECT_EQ(separator, m.keys[k] == 0) << m.titleColumn << " item " << k + 1;
      if (separator) {
        for (int i = 0; i < len; ++i) EXPECT_EQ(item[i], 196);
      }
    }
  }
  // The exact bytes of Edit's third item, checked byte for byte.
  const uint8_t duplicate[] = {' ', ' ', 'D', 'u', 'p', 'l', 'i', 'c', 'a', 't', 'e', ' ', ' ', 17, 196, 217, ' ', ' ', 0xA0};
  EXPECT_EQ(std::memcmp(MENUS[1].items[2], duplicate, sizeof duplicate), 0);
}

// The whole program: a menu choice runs its command in the same pass.
class MenuScenarioTest : public ScenarioTest {};

TEST_F(MenuScenarioTest, ChoosingClockFromPartsAddsAClockAtThePointer) {
  Script s;
  // Parts item 14 is Clock. The Call right after the release finds the clock already added, so the
  // command ran in the same pass.
  s.Move(PARTS_X, TITLE_Y).Down().Move(PARTS_X, ItemY(14)).Up();
  s.Call([] {
    ASSERT_EQ(circuit.count, 1);
    EXPECT_EQ(circuit.rows[0].type, CLOCK);
  });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(circuit.count, 1);
}

TEST_F(MenuScenarioTest, KeyTypedWhileAMenuIsOpenIsHandledNormally) {
  Script s;
  // File stays open after the click. The 'a' typed over the canvas closes it and is still handled,
  // adding an AND.
  s.Click(FILE_X, TITLE_Y).Move(101, 50).Key('a');
  s.Call([] {
    ASSERT_EQ(circuit.count, 1);
    EXPECT_EQ(circuit.rows[0].type, AND);
  });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(circuit.count, 1);
}

}  // namespace
}  // namespace vtx::test
