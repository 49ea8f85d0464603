// The picture as the browser page's machine keeps it (ShownPicture): page
// values with the pointer over them, and the rectangle that changed since
// the last picture, against the whole frame composed afresh; on a view of
// the tests' own and on the display's.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "display/screen.h"
#include "platform/compose.h"
#include "platform/png_writer.h"
#include "platform/services.h"
#include "test_support.h"

namespace vtx {
namespace {

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;

// The shown page and a hidden one, with the view marking every row it
// changes as the display does.
struct Scene {
  std::vector<uint8_t> page = std::vector<uint8_t>(static_cast<size_t>(W) * H, 0);
  std::vector<uint8_t> hidden = std::vector<uint8_t>(static_cast<size_t>(W) * H, 0);
  ScreenView view;
  // Page value v at (x, y) of the shown page.
  void Set(int x, int y, uint8_t v) {
    page[y * W + x] = v;
    view.rowVersions[y] = ++view.version;
  }
  // The hidden page shown, the other one hidden.
  void Flip() {
    std::swap(page, hidden);
    view.shownPage = page.data();
    ++view.version;
    std::fill(std::begin(view.rowVersions), std::end(view.rowVersions), view.version);
  }
  // The shown page in random values.
  void Scramble(std::mt19937& random) {
    for (auto& v : page) v = static_cast<uint8_t>(random() % 4);
  }
  Scene() {
    view.shownPage = page.data();
    view.colours[0] = 0x000000;
    view.colours[1] = 0x00AA00;
    view.colours[2] = 0xAA0000;
    view.colours[3] = 0xFFFFFF;
    // A triangle: the screen mask clears it, the cursor mask draws its edge.
    for (int r = 0; r < 16; ++r) {
      view.cursorMasks[r] = static_cast<uint16_t>(0xFFFF >> (r + 1));
      view.cursorMasks[16 + r] = static_cast<uint16_t>(0x8000 >> r);
    }
    view.pointerVisible = true;
  }
};

// What the user sees, composed row by row afresh.
std::vector<uint8_t> Composed(const ScreenView& view, int px, int py) {
  std::vector<uint8_t> out(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y) ComposeRow(view, px, py, y, out.data() + y * W);
  return out;
}

// The smallest rectangle holding every pixel where a and b differ.
PictureRect Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  PictureRect r{W, H, 0, 0};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (a[y * W + x] != b[y * W + x]) {
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x + 1);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.Empty() ? PictureRect{} : r;
}

void ExpectRect(const PictureRect& got, const PictureRect& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

// One frame taken in: the rectangle is where the picture composed afresh
// differs from `last`, and the values kept are that picture, which becomes
// `last`.
void ExpectFrame(ShownPicture& p, const ScreenView& view, int px, int py, std::vector<uint8_t>& last,
                 const char* what, int round) {
  const PictureRect r = p.Update(view, px, py);
  const std::vector<uint8_t> now = Composed(view, px, py);
  ExpectRect(r, Differing(last, now), what);
  ASSERT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), now) << what << ", round " << round;
  last = now;
}

// The changed rectangle in its colours, as the page's canvas takes it:
// only that rectangle is written, each pixel the word of its page value.
TEST(ColourRect, WritesTheRectangleOnlyInTheColoursOfItsValues) {
  std::mt19937 random(7);
  std::vector<uint8_t> values(static_cast<size_t>(W) * H);
  for (auto& v : values) v = static_cast<uint8_t>(random() & 3);
  const uint32_t words[4] = {0xFF000000u, 0xFF00AA00u, 0xFF0000AAu, 0xFFFFFFFFu};
  const PictureRect rects[] = {{0, 0, W, H}, {5, 7, 6, 8}, {W - 3, H - 2, W, H}, {100, 40, 101, 300}, {10, 10, 10, 20}};
  for (const PictureRect& r : rects) {
    std::vector<uint32_t> out(static_cast<size_t>(W) * H, 0x12345678u);
    ColourRect(values.data(), words, r, out.data());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const uint32_t want = inside ? words[values[y * W + x]] : 0x12345678u;
        ASSERT_EQ(out[y * W + x], want) << "(" << x << ", " << y << ") of " << r.left << "," << r.top << "-"
                                        << r.right << "," << r.bottom;
      }
  }
}

TEST(ShownPicture, PointerMasksWorkOnPixelValuesAsTheDisplayDoes) {
  Scene s;
  s.view.hotX = s.view.hotY = 0;
  for (int r = 0; r < 16; ++r) s.view.cursorMasks[r] = s.view.cursorMasks[16 + r] = 0;
  // Row 0 of the shape over white: screen mask 1, cursor 0 keeps the page;
  // 1 and 1 inverts it (white gives black); 0 and 1 gives white; 0 and 0
  // black.
  s.view.cursorMasks[0] = 0xC000;       // screen mask: columns 0 and 1
  s.view.cursorMasks[16] = 0x7000;      // cursor mask: columns 1, 2 and 3
  for (int x = 0; x < 4; ++x) s.page[100 * W + 200 + x] = 3;
  uint8_t row[W];
  ComposeRow(s.view, 200, 100, 100, row);
  EXPECT_EQ(row[200], 3);  // kept
  EXPECT_EQ(row[201], 0);  // kept, then inverted: colour 15 XOR 15
  EXPECT_EQ(row[202], 3);  // cleared, then set
  EXPECT_EQ(row[203], 3);  // cleared, then set
  EXPECT_EQ(row[204], 0);  // cleared
  EXPECT_EQ(row[199], 0);  // left of the pointer: the page (0 there)
  // ComposeFrame shows the same values through the colours.
  std::vector<uint32_t> rgb(static_cast<size_t>(W) * H);
  ComposeFrame(s.view, 200, 100, rgb.data());
  for (int x = 198; x < 206; ++x) EXPECT_EQ(rgb[100 * W + x], s.view.colours[row[x]]) << "x " << x;
}

TEST(ShownPicture, FirstPictureIsWholeThenOnlyWhatChanged) {
  Scene s;
  s.page[5 * W + 7] = 2;
  ShownPicture p;
  ExpectRect(p.Update(s.view, 320, 240), {0, 0, W, H}, "the first picture");
  EXPECT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), Composed(s.view, 320, 240));
  ExpectRect(p.Update(s.view, 320, 240), {}, "nothing changed");

  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // page pixels set to 1
    PictureRect want;
  };
  const Case cases[] = {
      {"one pixel", {{10, 20}}, {10, 20, 11, 21}},
      {"the last pixel of the picture", {{W - 1, H - 1}}, {W - 1, H - 1, W, H}},
      {"two far apart", {{3, 400}, {600, 9}}, {3, 9, 601, 401}},
      {"a whole row", {{0, 77}, {W - 1, 77}}, {0, 77, W, 78}},
  };
  for (const Case& c : cases) {
    for (auto [x, y] : c.pixels) s.Set(x, y, 1);
    ExpectRect(p.Update(s.view, 320, 240), c.want, c.what);
    for (auto [x, y] : c.pixels) s.Set(x, y, 0);
    ExpectRect(p.Update(s.view, 320, 240), c.want, c.what);  // and back
  }
  p.Forget();
  ExpectRect(p.Update(s.view, 320, 240), {0, 0, W, H}, "after Forget");
}

TEST(ShownPicture, PointerMovedHiddenOrReshapedChangesItsPlacesOnly) {
  Scene s;
  ShownPicture p;
  p.Update(s.view, 100, 100);
  std::vector<uint8_t> before = Composed(s.view, 100, 100);
  // Moved by three pixels: the old and the new place.
  PictureRect r = p.Update(s.view, 103, 100);
  std::vector<uint8_t> after = Composed(s.view, 103, 100);
  ExpectRect(r, Differing(before, after), "moved");
  EXPECT_LE(r.right - r.left, 19);
  EXPECT_LE(r.bottom - r.top, 16);
  // Half off the picture at its corner.
  before = after;
  r = p.Update(s.view, W - 4, H - 3);
  after = Composed(s.view, W - 4, H - 3);
  ExpectRect(r, Differing(before, after), "to the corner");
  EXPECT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), after);
  // Hidden: where it was, the page again.
  s.view.pointerVisible = false;
  before = after;
  r = p.Update(s.view, W - 4, H - 3);
  after = Composed(s.view, W - 4, H - 3);
  ExpectRect(r, Differing(before, after), "hidden");
  EXPECT_EQ(after, s.page);
}

// The pointer leaves rows, or comes onto them, where the page did not
// change: the rows it covered get the page back, those it covers get it.
TEST(ShownPicture, PointerOnRowsThePageDidNotChangeIsPutBackAndDrawn) {
  struct Case {
    const char* what;
    int px, py, hotY;
    bool visible;
  };
  const Case cases[] = {
      {"a row down", 300, 201, 0, true},
      {"far down", 300, 400, 0, true},
      {"above the picture", 300, -20, 0, true},
      {"the hot spot at the shape's foot", 300, 200, 15, true},
      {"hidden", 300, 200, 0, false},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    Scene s;
    s.Scramble(random);
    ShownPicture p;
    p.Update(s.view, 300, 200);
    const std::vector<uint8_t> before = Composed(s.view, 300, 200);
    s.view.hotY = c.hotY;
    s.view.pointerVisible = c.visible;
    const PictureRect r = p.Update(s.view, c.px, c.py);
    const std::vector<uint8_t> after = Composed(s.view, c.px, c.py);
    ASSERT_NE(before, after) << c.what;
    ExpectRect(r, Differing(before, after), c.what);
    EXPECT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), after) << c.what;
  }
}

// A frame flipped in marks every row: what differs between the two pages,
// as the user sees them, is exactly what changed, both ways.
TEST(ShownPicture, AFlipChangesWhereThePagesDiffer) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // hidden page pixels made to differ
    PictureRect want;
  };
  const Case cases[] = {
      {"equal pages", {}, {}},
      {"one pixel", {{10, 20}}, {10, 20, 11, 21}},
      {"far apart", {{600, 3}, {2, 470}}, {2, 3, 601, 471}},
      {"under the pointer's cleared corner", {{300, 205}}, {}},
      {"beside it", {{310, 205}}, {310, 205, 311, 206}},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    Scene s;
    s.Scramble(random);
    ShownPicture p;
    p.Update(s.view, 300, 200);
    s.hidden = s.page;
    for (auto [x, y] : c.pixels) s.hidden[y * W + x] ^= 1;
    s.Flip();
    ExpectRect(p.Update(s.view, 300, 200), c.want, c.what);
    EXPECT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), Composed(s.view, 300, 200)) << c.what;
    s.Flip();
    ExpectRect(p.Update(s.view, 300, 200), c.want, c.what);
  }
}

// Random pages, edits, flips, pointer moves, shapes and hot spots, a few
// at a time: the kept picture always equals the one composed afresh, and
// the rectangle is exactly the bounding box of what changed.
TEST(ShownPicture, AgreesWithTheWholeFrameComposedAfreshOnRandomChanges) {
  std::mt19937 random(27);
  Scene s;
  s.Scramble(random);
  ShownPicture p;
  int px = 0, py = 0;
  p.Update(s.view, px, py);
  std::vector<uint8_t> last = Composed(s.view, px, py);
  for (int round = 0; round < 300; ++round) {
    for (int k = random() % 3; k >= 0; --k) switch (random() % 6) {
      case 0: {  // a few pixels
        for (int k = random() % 4; k >= 0; --k) s.Set(random() % W, random() % H, static_cast<uint8_t>(random() % 4));
        break;
      }
      case 1: {  // a filled band, as a redraw of a part
        const int y0 = random() % H, h = 1 + random() % 40, x0 = random() % W, w = 1 + random() % 100;
        const uint8_t v = static_cast<uint8_t>(random() % 4);
        for (int y = y0; y < std::min(H, y0 + h); ++y)
          for (int x = x0; x < std::min(W, x0 + w); ++x) s.Set(x, y, v);
        break;
      }
      case 2:  // the pointer moves, anywhere, a little past the edges too
        px = static_cast<int>(random() % (W + 20)) - 10;
        py = static_cast<int>(random() % (H + 20)) - 10;
        break;
      case 3:  // another shape and hot spot
        for (auto& m : s.view.cursorMasks) m = static_cast<uint16_t>(random());
        s.view.hotX = random() % 16;
        s.view.hotY = random() % 16;
        break;
      case 4:  // shown or hidden
        s.view.pointerVisible = !s.view.pointerVisible;
        break;
      case 5: {  // a frame drawn behind, mostly as the one shown, then flipped in
        s.hidden = s.page;
        const int y0 = random() % H, h = 1 + random() % 60, x0 = random() % W, w = 1 + random() % 200;
        for (int y = y0; y < std::min(H, y0 + h); ++y)
          for (int x = x0; x < std::min(W, x0 + w); ++x) s.hidden[y * W + x] = static_cast<uint8_t>(random() % 4);
        s.Flip();
        break;
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectFrame(p, s.view, px, py, last, "random change", round));
  }
}

// The display's own view, written by its own writers.
class ShownPictureOfTheDisplay : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InitScreen();
  }
  // A pointer of random masks and hot spot, shown.
  void RandomPointer() {
    for (auto& m : shape) m = static_cast<uint16_t>(random());
    SetPointerShape(shape, random() % 16, random() % 16);
  }
  std::mt19937 random{41};
  uint16_t shape[32] = {};
};

// Pixels, lines solid and dashed, recolouring, the grid, frames drawn
// behind and flipped in (or drawn on for a while before), colours, the
// pointer: the kept picture always equals the one composed afresh, and the
// rectangle is exactly the bounding box of what changed.
TEST_F(ShownPictureOfTheDisplay, AgreesWithTheWholeFrameComposedAfreshWhateverIsDrawn) {
  RandomPointer();
  ShowPointer(true);
  auto colour = [&] { return static_cast<Colour>(random() % 16); };
  auto anyX = [&] { return static_cast<int>(random() % (W + 40)) - 20; };
  auto anyY = [&] { return static_cast<int>(random() % (H + 40)) - 20; };
  ShownPicture p;
  int px = 320, py = 240;
  p.Update(screen.view, px, py);
  std::vector<uint8_t> last = Composed(screen.view, px, py);
  for (int round = 0; round < 400; ++round) {
    for (int k = random() % 3; k >= 0; --k) switch (random() % 10) {
      case 0:
        PlotPixel(anyX(), anyY(), colour());
        break;
      case 1: {  // solid or dashed, past the edges too
        MoveTo(anyX(), anyY());
        const LineStyle dashes = random() % 2 ? static_cast<LineStyle>((random() % 256) << 8) : 0;
        LineTo(anyX(), anyY(), static_cast<LineStyle>(dashes | colour()));
        break;
      }
      case 2:
        RecolourRect(random() % W, random() % H, 1 + random() % 200, 1 + random() % 100, colour());
        break;
      case 3:
        DrawGrid();
        break;
      case 4:  // writes go behind until the flip
        BeginFrame();
        break;
      case 5:
        ShowFrame();
        break;
      case 6:
        SetColourTableEntry(5 * static_cast<int>(random() % 4), random() % 64, random() % 64, random() % 64);
        break;
      case 7:
        px = anyX();
        py = anyY();
        break;
      case 8:
        RandomPointer();
        break;
      case 9:
        ShowPointer(!PointerVisible());
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectFrame(p, screen.view, px, py, last, "random drawing", round));
  }
}

}  // namespace
}  // namespace vtx
