// Where the 640x480 picture lies in a window, and which picture pixel a
// window pixel shows.
//
// The picture fills an output rectangle of window pixels of any size: a
// whole multiple of 640x480, or any other (a fractional scale). A window
// pixel shows the picture pixel under its centre, so a pointer position
// maps back to exactly the pixel the user sees under it, at every scale of
// at least one window pixel per picture pixel.
#pragma once
#include "platform/platform.h"

namespace vtx {

// The output rectangle, in window pixels; w and h are at least 1. The
// scale is w / SCREEN_WIDTH across and h / SCREEN_HEIGHT down.
struct PictureFit {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest whole scale that fits a window of w x h (at least 1), centred
// as SDL's renderer centres a logical size; x and y are negative when even
// scale 1 does not fit.
PictureFit FitWholeScale(int windowW, int windowH);
// Its scale: window pixels per picture pixel (whole by construction).
inline int WholeScaleOf(const PictureFit& fit) { return fit.w / SCREEN_WIDTH; }
// The largest 4:3 rectangle that fits a window of w x h (the other side
// rounded to the nearest pixel), centred: any scale, so the picture fills
// the window's height or width.
PictureFit FitAnyScale(int windowW, int windowH);
// The smallest whole scale at or above the output rectangle's: the picture
// is enlarged that many times with nearest-neighbour, then reduced linearly
// to the rectangle, which keeps its edges sharp at a fractional scale.
int WholeScaleAtOrAbove(const PictureFit& fit);

// The picture pixel that window pixel (wx, wy) shows; outside the picture
// it lies outside 0..639 x 0..479 (callers clamp).
int PictureX(const PictureFit& fit, int wx);
int PictureY(const PictureFit& fit, int wy);
// The window pixel at the centre of picture pixel (px, py): where to put
// the system pointer so that it maps back to (px, py).
int WindowX(const PictureFit& fit, int px);
int WindowY(const PictureFit& fit, int py);

// A rectangle of the desktop, in its pixels.
struct DesktopRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// What a window manager's frame adds on each side of a window's inside.
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};
// Where a window opens: its inside (what the program draws on, as SDL
// places and sizes a window), and the whole scale it got (0: any scale).
struct WindowPlacement {
  DesktopRect inside;
  int scale = 0;
};
// The window on the usable part of the desktop (what panels and docks
// leave), frame included, centred in it: at `wholeScale` (at least 1), or at
// the largest whole scale below it that fits; with 0, the largest 4:3 size
// that fits, at any scale. Never smaller than 640x480: a desktop too small
// even for that gets it at the usable area's top left corner, so that the
// frame's title bar stays on the desktop.
WindowPlacement PlaceWindow(const DesktopRect& usable, const FrameBorders& frame, int wholeScale);

// The picture pixel under a point of a picture shown w x h in any unit with
// fractions (the browser's CSS pixels at any zoom), the point given from
// the picture's top left corner in the same unit. Outside the picture the
// position runs on past its edges (the program clamps), so a drag can
// leave it; `inside` tells whether the point is on the picture.
struct ScreenPixel {
  int x = 0, y = 0;
  bool inside = false;
};
ScreenPixel ScreenPixelAt(double offsetX, double offsetY, double shownWidth, double shownHeight);

}  // namespace vtx
