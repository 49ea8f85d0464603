// The screen's pixels, cut to the area a report wants, and their shapes.
#include "analysis/screen_export.h"

#include <algorithm>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/palette.h"
#include "display/screen.h"
#include "model/circuit.h"

namespace vtx::analysis {

namespace {

// Extends `box` (x0, y0, x1, y1, half-open) to hold the rectangle.
void Include(Box& box, bool& any, int x, int y, int w, int h) {
  // The first rectangle sets the box and `any`; each later one only widens it, so x1 and y1 stay
  // one past the right and bottom edges.
  if (!any) {
    box = {x, y, x + w, y + h};
    any = true;
    return;
  }
  box.x0 = std::min(box.x0, x);
  box.y0 = std::min(box.y0, y);
  box.x1 = std::max(box.x1, x + w);
  box.y1 = std::max(box.y1, y + h);
}

int ObjectWidth(const CircuitObject& o) {
  // A LABEL has no picture, so its extent is taken as six glyphs wide and one glyph high.
  if (o.type == LABEL) return 6 * GLYPH_WIDTH;  // six characters
  int w = artwork.objectImages[o.type].width;
  // A BUTTON or TERMINAL gets the larger of its off and on pictures, so the box holds the object
  // in either state.
  if (o.type == BUTTON) w = std::max<int>(w, artwork.buttonOnImage.width);
  if (o.type == TERMINAL) w = std::max<int>(w, artwork.terminalOnImage.width);
  return w;
}

int ObjectHeight(const CircuitObject& o) {
  if (o.type == LABEL) return GLYPH_HEIGHT;
  int h = artwork.objectImages[o.type].height;
  if (o.type == BUTTON) h = std::max<int>(h, artwork.buttonOnImage.height);
  if (o.type == TERMINAL) h = std::max<int>(h, artwork.terminalOnImage.height);
  return h;
}

}  // namespace

ScreenArea PictureArea(bool noBar, bool crop) {
  // Cropping always leaves out the top bar as well, and the area's height shrinks by the same
  // amount.
  const int top = noBar || crop ? TOP_BAR_HEIGHT : 0;
  ScreenArea all{0, top, SCREEN_WIDTH, SCREEN_HEIGHT - top};
  if (!crop) return all;
  Box box{};
  bool any = false;
  // The count is clamped, so a count outside 0..MAX_OBJECTS never reads past the rows.
  for (int i = 0; i < std::clamp<int>(circuit.count, 0, MAX_OBJECTS); ++i) {
    const CircuitObject& o = circuit.rows[i];
    // Rows whose type lies outside AND..LABEL, such as DELETED ones, add nothing to the box.
    if (o.type < AND || o.type > LABEL) continue;
    Include(box, any, o.x, o.y, ObjectWidth(o), ObjectHeight(o));
  }
  // Each wire corner counts as a 1×1 point, so a wire's bends widen the crop even where no object
  // lies.
  for (const WireRoute& wire : CircuitWires())
    for (int k = 0; k < wire.count; ++k) Include(box, any, wire.corners[k][0], wire.corners[k][1], 1, 1);
  // With no object and no wire there is nothing to crop to, and the whole area is used.
  if (!any) return all;
  ScreenArea area;
  // The margin is added on every side, then clamped to the uncropped area.
  area.x = std::max(box.x0 - CROP_MARGIN, all.x);
  area.y = std::max(box.y0 - CROP_MARGIN, all.y);
  const int right = std::min(box.x1 + CROP_MARGIN, all.x + all.width);
  const int bottom = std::min(box.y1 + CROP_MARGIN, all.y + all.height);
  if (right <= area.x || bottom <= area.y) return all;  // everything off the screen
  area.width = right - area.x;
  area.height = bottom - area.y;
  return area;
}

Picture ScreenPixels(const ScreenArea& area) {
  Picture picture;
  picture.width = area.width;
  picture.height = area.height;
  picture.rgb.reserve(static_cast<size_t>(area.width) * area.height);
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) picture.rgb.push_back(screen.view.colours[ShownValue(x, y) & 3]);
  return picture;
}

VectorPicture ScreenVectors(const ScreenArea& area) {
  std::vector<uint8_t> values;
  values.reserve(static_cast<size_t>(area.width) * area.height);
  // Only the low two bits of a shown value are kept; they index the four colours passed to
  // TracePicture.
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) values.push_back(static_cast<uint8_t>(ShownValue(x, y) & 3));
  // The wires as RedrawAll drew them: where the finished picture still shows
  // a wire's pixels, that part becomes a stroke.
  std::vector<LineHint> lines;
  for (const WireRoute& wire : CircuitWires()) {
    LineHint hint;
    hint.value = static_cast<uint8_t>(PageValue(wire.colour, PAGE_A));
    if (wire.dashed) {
      // A dashed wire draws DASH_DRAWN pixels out of every DASH_PERIOD.
      hint.dashOn = DASH_DRAWN;
      hint.dashOff = DASH_PERIOD - DASH_DRAWN;
    }
    // Corners are moved from screen coordinates into the area's own coordinates.
    for (int k = 0; k < wire.count; ++k) hint.corners.push_back({wire.corners[k][0] - area.x, wire.corners[k][1] - area.y});
    lines.push_back(std::move(hint));
  }
  // The grid's rows of dots, as dotted lines: one a row where all its dots
  // share a colour, else one for each column of GRID_MAJOR.
  if (drawing.gridOn) {
    const int columns = SCREEN_WIDTH / GRID_STEP;
    for (int r = 0; r < SCREEN_HEIGHT / GRID_STEP; ++r) {
      bool alike = true;
      // The row counts as alike when the first GRID_MAJOR columns share column 0's colour.
      for (int c = 1; c < GRID_MAJOR; ++c) alike = alike && GridDotColour(c, r) == GridDotColour(0, r);
      const int phases = alike ? 1 : GRID_MAJOR;
      for (int p = 0; p < phases; ++p) {
        LineHint hint;
        hint.value = static_cast<uint8_t>(PageValue(GridDotColour(p, r), PAGE_A));
        hint.dashOn = 1;
        // Exactly one dot is drawn every `phases` grid steps, since the gap covers the rest of
        // that span.
        hint.dashOff = phases * GRID_STEP - 1;
        // This is the last column of phase p. With 80 columns and 4 phases, p=1 gives 1 + 78/4*4 =
        // 77.
        const int lastColumn = p + (columns - 1 - p) / phases * phases;
        hint.corners = {{p * GRID_STEP - area.x, r * GRID_STEP - area.y}, {lastColumn * GRID_STEP - area.x, r * GRID_STEP - area.y}};
        lines.push_back(std::move(hint));
      }
    }
  }
  // These are the four displayed colours, copied so the vector picture uses the same palette as
  // the pixels.
  const std::vector<uint32_t> colours(screen.view.colours, screen.view.colours + 4);
  return TracePicture(values, area.width, area.height, colours, lines);
}

}  // namespace vtx::analysis
