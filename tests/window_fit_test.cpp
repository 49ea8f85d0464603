// Where the desktop window opens: inside the usable part of the desktop with
// the window manager's frame, at the largest 4:3 size or whole scale that fits.
#include <gtest/gtest.h>

#include "platform/picture_fit.h"

namespace vtx {
namespace {

constexpr FrameBorders NO_FRAME{};
constexpr FrameBorders OPENBOX{20, 1, 5, 1};  // a title bar above, thin edges

TEST(PlaceWindow, LargestThatFitsWithItsFrameCentredInTheUsableArea) {
  struct Case {
    const char* what;
    DesktopRect usable;
    FrameBorders frame;
    int scale;
    DesktopRect inside;
    int granted;
  } cases[] = {
      {"1366x768 laptop, a 32-pixel panel below, a frame", {0, 0, 1366, 736}, OPENBOX, 0, {209, 20, 948, 711}, 0},
      {"the same without a window manager", {0, 0, 1366, 768}, NO_FRAME, 0, {171, 0, 1024, 768}, 0},
      {"800x600 with panel and frame", {0, 0, 800, 568}, OPENBOX, 0, {38, 20, 724, 543}, 0},
      {"a panel on the left and above", {100, 30, 1266, 738}, NO_FRAME, 0, {241, 30, 984, 738}, 0},
      {"a second monitor to the right", {1920, 0, 1280, 1024}, OPENBOX, 0, {1921, 40, 1278, 959}, 0},
      {"a portrait screen", {0, 0, 768, 1366}, NO_FRAME, 0, {0, 395, 768, 576}, 0},
      {"--scale=4 on the laptop is reduced to 1", {0, 0, 1366, 736}, OPENBOX, 4, {363, 135, 640, 480}, 1},
      {"--scale=2 fits 1920x1048 with its frame", {0, 0, 1920, 1048}, OPENBOX, 2, {320, 51, 1280, 960}, 2},
      {"--scale=3 there is reduced to 2", {0, 0, 1920, 1048}, OPENBOX, 3, {320, 51, 1280, 960}, 2},
      {"--scale=2 with the frame 1 pixel too tall", {0, 0, 1282, 984}, OPENBOX, 2, {321, 259, 640, 480}, 1},
      {"--scale=2 exactly fits", {0, 0, 1282, 985}, OPENBOX, 2, {1, 20, 1280, 960}, 2},
      // Too small for the picture at scale 1: 640x480 with the title bar on
      // the desktop.
      {"640x480 with a frame", {0, 0, 640, 480}, OPENBOX, 0, {1, 20, 640, 480}, 0},
      {"640x480 with a frame, --scale=3", {0, 0, 640, 480}, OPENBOX, 3, {1, 20, 640, 480}, 1},
  };
  for (const auto& c : cases) {
    const WindowPlacement p = PlaceWindow(c.usable, c.frame, c.scale);
    EXPECT_EQ(p.inside.x, c.inside.x) << c.what;
    EXPECT_EQ(p.inside.y, c.inside.y) << c.what;
    EXPECT_EQ(p.inside.w, c.inside.w) << c.what;
    EXPECT_EQ(p.inside.h, c.inside.h) << c.what;
    EXPECT_EQ(p.scale, c.granted) << c.what;
  }
}

// Over many desktops: whenever 640x480 and the frame fit at all, the whole
// frame lies inside the usable area and the window is as large as the room
// allows along one side (4:3 along the other, to the nearest pixel); a whole
// scale is the largest that fits up to the one asked for.
TEST(PlaceWindow, TheFrameNeverLeavesTheUsableArea) {
  const FrameBorders frames[] = {NO_FRAME, OPENBOX, {30, 4, 4, 4}, {0, 0, 48, 0}};
  for (const FrameBorders& f : frames)
    for (int w = 642; w <= 2600; w += 37)
      for (int h = 505; h <= 1700; h += 29) {
        const DesktopRect usable{13, 7, w, h};
        const int roomW = w - f.left - f.right, roomH = h - f.top - f.bottom;
        for (int scale : {0, 1, 2, 3, 16}) {
          const WindowPlacement p = PlaceWindow(usable, f, scale);
          const DesktopRect& in = p.inside;
          const std::string where = std::to_string(w) + "x" + std::to_string(h) + " scale " + std::to_string(scale);
          if (roomW >= 640 && roomH >= 480) {
            ASSERT_GE(in.x - f.left, usable.x) << where;
            ASSERT_GE(in.y - f.top, usable.y) << where;
            ASSERT_LE(in.x + in.w + f.right, usable.x + w) << where;
            ASSERT_LE(in.y + in.h + f.bottom, usable.y + h) << where;
          }
          if (scale == 0) {
            ASSERT_TRUE(in.w == std::max(640, roomW) || in.h == std::max(480, roomH)) << where;
            ASSERT_LE(std::abs(in.w * 3 - in.h * 4), 3) << where;
          } else {
            const int fits = std::max(1, std::min(roomW / 640, roomH / 480));
            ASSERT_EQ(p.scale, std::min(scale, fits)) << where;
            ASSERT_EQ(in.w, 640 * p.scale) << where;
            ASSERT_EQ(in.h, 480 * p.scale) << where;
          }
        }
      }
}

}  // namespace
}  // namespace vtx
