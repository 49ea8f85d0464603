// The picture as the browser page's machine keeps it (ShownPicture): page
// values with the pointer over them, and the rectangle that changed since
// the last picture, against the whole frame composed afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/compose.h"
#include "platform/png_writer.h"

namespace vtx {
namespace {

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;

struct Scene {
  std::vector<uint8_t> page = std::vector<uint8_t>(static_cast<size_t>(W) * H, 0);
  ScreenView view;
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
    for (auto [x, y] : c.pixels) s.page[y * W + x] = 1;
    ExpectRect(p.Update(s.view, 320, 240), c.want, c.what);
    for (auto [x, y] : c.pixels) s.page[y * W + x] = 0;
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

// Random pages, edits, pointer moves, shapes and hot spots: the kept
// picture always equals the one composed afresh, and the rectangle is
// exactly the bounding box of what changed.
TEST(ShownPicture, AgreesWithTheWholeFrameComposedAfreshOnRandomChanges) {
  std::mt19937 random(27);
  Scene s;
  for (auto& v : s.page) v = static_cast<uint8_t>(random() % 4);
  ShownPicture p;
  int px = 0, py = 0;
  p.Update(s.view, px, py);
  std::vector<uint8_t> last = Composed(s.view, px, py);
  for (int round = 0; round < 300; ++round) {
    switch (random() % 5) {
      case 0: {  // a few pixels
        for (int k = random() % 4; k >= 0; --k) s.page[random() % (W * H)] = static_cast<uint8_t>(random() % 4);
        break;
      }
      case 1: {  // a filled band, as a redraw of a part
        const int y0 = random() % H, h = 1 + random() % 40, x0 = random() % W, w = 1 + random() % 100;
        const uint8_t v = static_cast<uint8_t>(random() % 4);
        for (int y = y0; y < std::min(H, y0 + h); ++y)
          for (int x = x0; x < std::min(W, x0 + w); ++x) s.page[y * W + x] = v;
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
      default:
        s.view.pointerVisible = !s.view.pointerVisible;
    }
    const PictureRect r = p.Update(s.view, px, py);
    const std::vector<uint8_t> now = Composed(s.view, px, py);
    ExpectRect(r, Differing(last, now), "random change");
    ASSERT_EQ(std::vector<uint8_t>(p.Values(), p.Values() + W * H), now) << "round " << round;
    last = now;
  }
}

}  // namespace
}  // namespace vtx
