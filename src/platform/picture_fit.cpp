#include "platform/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace vtx {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Window pixel w covers [w, w + 1); its centre w + 1/2, at `offset` with
// `size` window pixels for `count` picture pixels, lies in picture pixel
// floor((w + 1/2 - offset) * count / size). In integers, exactly.
int ToPicture(int w, int offset, int size, int count) {
  return static_cast<int>(FloorDiv((2 * int64_t{w - offset} + 1) * count, 2 * int64_t{size}));
}

// The window pixel holding the centre of picture pixel p.
int ToWindow(int p, int offset, int size, int count) {
  return offset + static_cast<int>(FloorDiv((2 * int64_t{p} + 1) * size, 2 * int64_t{count}));
}

}  // namespace

PictureFit FitWholeScale(int windowW, int windowH) {
  const int scale = std::max(1, std::min(windowW / SCREEN_WIDTH, windowH / SCREEN_HEIGHT));
  PictureFit fit;
  fit.w = SCREEN_WIDTH * scale;
  fit.h = SCREEN_HEIGHT * scale;
  fit.x = (windowW - fit.w) / 2;
  fit.y = (windowH - fit.h) / 2;
  return fit;
}

PictureFit FitAnyScale(int windowW, int windowH) {
  PictureFit fit;
  if (int64_t{windowW} * SCREEN_HEIGHT >= int64_t{windowH} * SCREEN_WIDTH) {
    fit.h = std::max(1, windowH);
    fit.w = std::clamp((fit.h * SCREEN_WIDTH + SCREEN_HEIGHT / 2) / SCREEN_HEIGHT, 1, std::max(1, windowW));
  } else {
    fit.w = std::max(1, windowW);
    fit.h = std::clamp((fit.w * SCREEN_HEIGHT + SCREEN_WIDTH / 2) / SCREEN_WIDTH, 1, std::max(1, windowH));
  }
  fit.x = (windowW - fit.w) / 2;
  fit.y = (windowH - fit.h) / 2;
  return fit;
}

int WholeScaleAtOrAbove(const PictureFit& fit) {
  const int across = (fit.w + SCREEN_WIDTH - 1) / SCREEN_WIDTH, down = (fit.h + SCREEN_HEIGHT - 1) / SCREEN_HEIGHT;
  return std::max({1, across, down});
}

WindowPlacement PlaceWindow(const DesktopRect& usable, const FrameBorders& frame, int wholeScale) {
  const int roomW = usable.w - frame.left - frame.right, roomH = usable.h - frame.top - frame.bottom;
  WindowPlacement place;
  if (wholeScale > 0) {
    place.scale = std::max(1, std::min({wholeScale, roomW / SCREEN_WIDTH, roomH / SCREEN_HEIGHT}));
    place.inside.w = SCREEN_WIDTH * place.scale;
    place.inside.h = SCREEN_HEIGHT * place.scale;
  } else {
    const PictureFit fit = FitAnyScale(roomW, roomH);
    place.inside.w = std::max(SCREEN_WIDTH, fit.w);
    place.inside.h = std::max(SCREEN_HEIGHT, fit.h);
  }
  // The frame's outer edges, centred; a window larger than the room keeps
  // its top left corner (the title bar) in it.
  const int outerW = place.inside.w + frame.left + frame.right;
  const int outerH = place.inside.h + frame.top + frame.bottom;
  place.inside.x = usable.x + std::max(0, (usable.w - outerW) / 2) + frame.left;
  place.inside.y = usable.y + std::max(0, (usable.h - outerH) / 2) + frame.top;
  return place;
}

int PictureX(const PictureFit& fit, int wx) { return ToPicture(wx, fit.x, fit.w, SCREEN_WIDTH); }
int PictureY(const PictureFit& fit, int wy) { return ToPicture(wy, fit.y, fit.h, SCREEN_HEIGHT); }
int WindowX(const PictureFit& fit, int px) { return ToWindow(px, fit.x, fit.w, SCREEN_WIDTH); }
int WindowY(const PictureFit& fit, int py) { return ToWindow(py, fit.y, fit.h, SCREEN_HEIGHT); }

ScreenPixel ScreenPixelAt(double offsetX, double offsetY, double shownWidth, double shownHeight) {
  if (!(shownWidth > 0) || !(shownHeight > 0)) return {};
  // Far away (or not a number) clamps to a picture's width or height past
  // the edge: enough for the program's own clamp, never an overflow.
  auto along = [](double offset, double shown, int count) {
    const double f = std::floor(offset * count / shown);
    return static_cast<int>(f >= -count && f <= 2.0 * count ? f : f > 0 ? 2 * count : -count);
  };
  ScreenPixel p;
  p.x = along(offsetX, shownWidth, SCREEN_WIDTH);
  p.y = along(offsetY, shownHeight, SCREEN_HEIGHT);
  p.inside = p.x >= 0 && p.x < SCREEN_WIDTH && p.y >= 0 && p.y < SCREEN_HEIGHT;
  return p;
}

}  // namespace vtx
