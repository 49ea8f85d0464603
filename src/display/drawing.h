// The full redraw: grid, objects, wires coloured by their source's state, the
// selection box and the top bar, built on the hidden page and then shown.
#pragma once
#include <cstdint>

#include "model/circuit.h"

namespace vtx {

// Places on the top bar, in screen pixels: it covers rows 0 to
// TOP_BAR_HEIGHT - 1; the pointer read-out starts at READOUT_X, the count of
// free rows at FREE_ROWS_X, and the close box runs from CLOSE_BOX_X to the
// right edge. The fields right of the title area begin at FIELDS_X (after its
// closing "|"): where a notice may cover the bar for a moment.
constexpr int TOP_BAR_HEIGHT = 13, READOUT_X = 450, FREE_ROWS_X = 540, CLOSE_BOX_X = 625, FIELDS_X = 384;

struct DrawingState {
  Truth gridOn;             // the full redraw draws the grid; View shows its check mark
  uint32_t topBarRedraws;   // grows with every redraw of the top bar (menus forget their highlight)
};
extern DrawingState drawing;
void ResetDrawing();

void RedrawAll();
void DrawObjectImage(int x, int y, int type);
void DrawWire(int inX, int inY, int outX, int outY, int16_t state);
void DrawSelectionBox();
void DrawTopBar();

}  // namespace vtx
