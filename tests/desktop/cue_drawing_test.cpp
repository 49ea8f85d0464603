// Where the desktop keeps the cues in full screen, and what it draws there.
#include "platform/cue_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtx {
namespace {

TEST(CueLayout, BesideThePictureBelowItOrOverTheTopBar) {
  struct Case {
    const char* what;
    int w, h;
    bool inMargin;
    DesktopRect panel;
    int scale, columns;
  } cases[] = {
      // 16:9: the right margin, text at the picture's scale rounded.
      {"1920x1080", 1920, 1080, true, {1680, 0, 240, 232}, 2, 18},
      {"1366x768", 1366, 768, true, {1195, 0, 171, 232}, 2, 12},
      {"1280x720", 1280, 720, true, {1120, 0, 160, 232}, 2, 12},
      // 5:4: below the picture, where two lines fit at scale 1.
      {"1280x1024", 1280, 1024, true, {0, 992, 1280, 32}, 1, 212},
      // 4:3: no margin at all.
      {"1024x768", 1024, 768, false, {}, 1, 0},
      {"1600x1200", 1600, 1200, false, {}, 1, 0},
      // A margin too narrow for a word or two at any scale.
      {"700x480", 700, 480, false, {}, 1, 0},
  };
  for (const auto& c : cases) {
    const PictureFit fit = FitAnyScale(c.w, c.h);
    const CueLayout l = LayOutCues(fit, c.w, c.h);
    EXPECT_EQ(l.inMargin, c.inMargin) << c.what;
    if (!c.inMargin) continue;
    EXPECT_EQ(l.panel.x, c.panel.x) << c.what;
    EXPECT_EQ(l.panel.y, c.panel.y) << c.what;
    EXPECT_EQ(l.panel.w, c.panel.w) << c.what;
    EXPECT_EQ(l.panel.h, c.panel.h) << c.what;
    EXPECT_EQ(l.scale, c.scale) << c.what;
    EXPECT_EQ(l.columns, c.columns) << c.what;
    // Never over the picture, never off the window.
    const bool right = l.panel.x >= fit.x + fit.w, below = l.panel.y >= fit.y + fit.h;
    EXPECT_TRUE(right || below) << c.what;
    EXPECT_LE(l.panel.x + l.panel.w, c.w) << c.what;
    EXPECT_LE(l.panel.y + l.panel.h, c.h) << c.what;
  }
}

TEST(CueLayout, TextWrapsAtSpacesAndBecomesCodePage437) {
  struct Case {
    const char* utf8;
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"cannot write LAB.VTX: read-only folder", 12, {"cannot write", "LAB.VTX:", "read-only", "folder"}},
      {"cannot write LAB.VTX: read-only folder", 40, {"cannot write LAB.VTX: read-only folder"}},
      {"ABCDEFGHIJKLMNOP.VTX*", 8, {"ABCDEFGH", "IJKLMNOP", ".VTX*"}},  // a word longer than a line
      {"  two  spaces  ", 20, {"two  spaces"}},
      {"", 10, {}},
      {"caf\xC3\xA9.VTX", 10, {"caf\x82.VTX"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapCue(c.utf8, c.columns), c.lines) << c.utf8;
}

// A view whose font draws every character but the space as a full cell, so
// where text went can be read off the pixels.
ScreenView BlockFontView() {
  ScreenView view;
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < ScreenView::GLYPH_ROWS; ++r) view.glyphRows[c][r] = c == ' ' ? 0 : 0x3F;
  view.colours[0] = 0x101828;
  view.colours[3] = 0xF0F0E8;
  view.noticeLeft = 384;
  view.noticeRight = 625;
  return view;
}

TEST(CueDrawing, OverTheTopBarRightAlignedInItsStripAndNowhereElse) {
  const ScreenView view = BlockFontView();
  std::vector<uint32_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT, 0x123456);
  DrawCueOverTopBar("LAB.VTX*", "nothing selected", view, frame.data());
  // " nothing selected " (18 cells) ends at the close box: x 517 to 624.
  auto at = [&](int x, int y) { return frame[y * SCREEN_WIDTH + x]; };
  EXPECT_EQ(at(516, 0), 0x123456u);
  EXPECT_EQ(at(517, 0), view.colours[0]) << "a cell of paper first";
  EXPECT_EQ(at(523, 0), view.colours[3]) << "then the notice, in ink";
  EXPECT_EQ(at(624, 11), view.colours[0]);
  EXPECT_EQ(at(625, 0), 0x123456u) << "the close box stays";
  int touched = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x)
      if (at(x, y) != 0x123456u) {
        ++touched;
        EXPECT_TRUE(y < 12 && x >= 517 && x < 625) << x << "," << y;
      }
  EXPECT_EQ(touched, 18 * 6 * 12);

  // Without a notice the file; something longer than the strip (38 cells)
  // is shortened in the middle.
  std::vector<uint32_t> other(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
  DrawCueOverTopBar(std::string(60, 'A') + ".VTX*", "", view, other.data());
  int left = SCREEN_WIDTH;
  for (int x = 0; x < SCREEN_WIDTH; ++x)
    if (other[x] != 0) left = std::min(left, x);
  EXPECT_EQ(left, 625 - 40 * 6) << "38 characters and a cell of paper on each side, within the strip";
  std::vector<uint32_t> none(SCREEN_WIDTH * SCREEN_HEIGHT, 7);
  DrawCueOverTopBar("", "", view, none.data());
  EXPECT_EQ(none, std::vector<uint32_t>(SCREEN_WIDTH * SCREEN_HEIGHT, 7)) << "nothing to tell, nothing drawn";
}

TEST(CueDrawing, TheMarginPanelHoldsTheFileThenTheNotice) {
  const ScreenView view = BlockFontView();
  const CueLayout layout = LayOutCues(FitAnyScale(1920, 1080), 1920, 1080);
  ASSERT_TRUE(layout.inMargin);
  std::vector<uint32_t> rgb;
  DrawCuePanel(layout, "LAB.VTX*", "cannot write LAB.VTX: read-only folder", view, rgb);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(layout.panel.w * layout.panel.h));
  // Which text lines (28 window rows apart at scale 2, from row 8) have ink,
  // and how many characters wide.
  auto inkedCells = [&](int line) {
    const int y = 8 + line * 28 + 4;
    int cells = 0;
    for (int x = 8; x + 12 <= layout.panel.w; x += 12) cells += rgb[y * layout.panel.w + x + 2] == view.colours[3];
    return cells;
  };
  EXPECT_EQ(inkedCells(0), 8) << "LAB.VTX*";
  EXPECT_EQ(inkedCells(1), 0) << "a blank line between";
  EXPECT_EQ(inkedCells(2), 11) << "cannot write (the space draws nothing)";
  EXPECT_EQ(inkedCells(3), 17) << "LAB.VTX: read-only";
  EXPECT_EQ(inkedCells(4), 6) << "folder";
  EXPECT_EQ(rgb[0], 0u) << "on black";
}

}  // namespace
}  // namespace vtx
