// The full redraw: grid, objects, wires coloured by their source's state, the
// selection box and the top bar, built on the hidden page and then shown.
#pragma once
#include <cstdint>

namespace vtx {

void RedrawAll();
void DrawObjectImage(int x, int y, int type);
void DrawWire(int inX, int inY, int outX, int outY, int16_t state);
void DrawSelectionBox();
void DrawTopBar();

}  // namespace vtx
