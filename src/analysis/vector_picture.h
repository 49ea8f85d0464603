// Pictures as vector shapes for reports: a picture of a few colours becomes
// one outline path per colour, with the lines its drawing code says it drew
// (wires, dotted guides) as strokes. Every edge lies on the whole-pixel grid,
// so the shapes stay sharp at any zoom and, drawn at their own size with
// anti-aliasing, give back the picture pixel for pixel. SVG is written here;
// the PDF writer of vtxtool draws the same shapes with cairo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vtx::analysis {

// A point in half pixels: pixel (x, y) covers (2x, 2y) to (2x+2, 2y+2).
struct HalfPoint {
  int x, y;
};

struct VectorShape {
  uint32_t colour = 0;  // 0xRRGGBB
  // Filled outlines (non-zero winding), or straight lines one pixel wide
  // along pixel centres (each subpath two points).
  bool stroke = false;
  // Dashed strokes: `dashOn` pixels drawn, then `dashOff` skipped, from the
  // start of every subpath; 0 and 0 for solid.
  int dashOn = 0, dashOff = 0;
  std::vector<std::vector<HalfPoint>> subpaths;  // fills: closed outlines
};

// How a stroke ends. Most run from the centre of their first pixel to the
// centre of their last with square ends, which cover the end pixels whole
// wherever a renderer moves thin lines onto pixel centres (some PDF viewers
// do); their dash array is then dashOn - 1 and dashOff + 1. Dots of one
// pixel would be dashes of no length, whose square ends not every renderer
// draws: those lines run from edge to edge with flat ends instead.
inline bool SquareEnds(const VectorShape& shape) { return shape.dashOn != 1; }

struct VectorRect {
  int x = 0, y = 0, width = 0, height = 0;  // pixels
  uint32_t colour = 0;
};

struct VectorText {
  int x = 0, y = 0;  // pixels: the start of the baseline, or its end when alignEnd
  bool alignEnd = false;
  std::string utf8;
  uint32_t colour = 0;
};

// Texts are set in a monospaced face whose letters are as wide as the
// program's 6-pixel character cells.
constexpr int VECTOR_FONT_SIZE = 10;
constexpr const char* VECTOR_FONT_FAMILY = "DejaVu Sans Mono";

struct VectorPicture {
  int width = 0, height = 0;  // pixels
  std::string title;          // UTF-8; the SVG's <title>
  uint32_t background = 0;
  std::vector<VectorShape> shapes;  // painted in order over the background
  std::vector<VectorText> texts;    // over the shapes
  // The pixels just right of, below, or below and right of a change of
  // colour, and those of flat-ended strokes, as rectangles of their own
  // colour, grouped by colour. Some renderers (poppler's, which pdftoppm and
  // many PDF viewers use) fill any outline that is not a lone rectangle a
  // little past its right and bottom edges, and move thin flat-ended lines
  // half a pixel, but fill a lone rectangle exactly: a PDF paints these
  // again, one rectangle at a time, after the shapes, and every pixel comes
  // out as it should. (Painting only rectangles would show thin seams
  // between them when zoomed by an odd factor; the outlines underneath
  // close them.)
  std::vector<VectorRect> edgePixels;
};

// A line that the picture's drawing code drew: from the first corner to the
// last, one pixel at a time along rows and columns, in picture value `value`,
// solid or dashed (`dashOn` drawn, `dashOff` skipped, counted from the first
// corner). It is only a hint: a stroke is made of it only where every pixel
// it draws still holds that value in the finished picture: whole dashes at
// a time, and two pixels at least unless its dashes are single pixels.
struct LineHint {
  std::vector<HalfPoint> corners;  // whole pixels here, not half pixels
  uint8_t value = 0;
  int dashOn = 0, dashOff = 0;
};

// The picture (`values`, width x height, each an index into `colours`) as
// shapes: the commonest value as the background, the hinted lines as
// strokes where the picture still shows them, and every other pixel in a
// filled outline of its colour, runs joined into one path per colour.
VectorPicture TracePicture(const std::vector<uint8_t>& values, int width, int height,
                           const std::vector<uint32_t>& colours, const std::vector<LineHint>& lines);

// The text with every byte that is not part of well-formed UTF-8 (a file
// name in another encoding) replaced by "?": SVG and PDF take only UTF-8.
std::string ValidUtf8(const std::string& text);

// The picture as an SVG document, `scale` times its size in pixels.
std::string SvgDocument(const VectorPicture& picture, int scale = 1);

}  // namespace vtx::analysis
