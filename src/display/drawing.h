// The full redraw: grid, objects, wires coloured by their source's state, the
// selection box and the top bar, built on the hidden page and then shown.
#pragma once
#include <cstdint>
#include <vector>

#include "display/screen.h"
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

// One wire as DrawWire draws it: the corners of its route from the output
// pin to the input pin, its colour, and whether it is dashed (the dashes
// counted along the route from the output pin, DashDrawn).
struct WireRoute {
  int corners[6][2];
  int count;
  Colour colour;
  bool dashed;
};
WireRoute RouteOfWire(int inX, int inY, int outX, int outY, int16_t state);
// Every wire of the circuit in the order RedrawAll draws them, so that a
// picture of the screen can be told which of its pixels are wire.
std::vector<WireRoute> CircuitWires();
void DrawTopBar();

}  // namespace vtx
