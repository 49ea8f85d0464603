// The screen as a picture for a report: all of it as the program shows it,
// without the menu bar, or only the box around the circuit; as pixels (for
// PNG) or as vector shapes (for SVG and PDF) that give back the same pixels.
#pragma once
#include "analysis/timing_diagram.h"
#include "analysis/vector_picture.h"

namespace vtx::analysis {

// A rectangle of the screen, in screen pixels.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

constexpr int CROP_MARGIN = 8;  // pixels around the parts of a cropped picture

// The part of the screen a picture shows: the whole screen; with `noBar`
// the rows below the menu bar and its line; with `crop` the box around the
// parts and their wires, CROP_MARGIN wider on every side, inside the rows
// below the bar (all of those rows when nothing is there to crop to).
ScreenArea PictureArea(bool noBar, bool crop);

// The shown page inside `area` in its colours (the palette in use), no pointer.
Picture ScreenPixels(const ScreenArea& area);

// The same pixels as shapes: one outline path a colour, the wires as strokes.
VectorPicture ScreenVectors(const ScreenArea& area);

}  // namespace vtx::analysis
