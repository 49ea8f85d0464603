// The print job of the screen below the top bar, turned a quarter turn:
// a PCL raster page (laser and ink-jet printers) or an ESC/P 8-pin
// bit-image page (dot matrix), from the shown page to the printer port.
#pragma once

#include "display/drawing.h"
#include "platform/platform.h"

namespace vtx {

// The printed area: all columns of the screen below the top bar.
constexpr int PRINTED_FIRST_ROW = TOP_BAR_HEIGHT, PRINTED_LAST_ROW = SCREEN_HEIGHT - 1;

// One whole page each, from the shown screen, as one job for the printer
// port; a job that cannot be delivered beeps.
void PrintLaser();
void PrintDotMatrix();
// The byte ESC (0x1B) followed by the characters of `text`.
void SendEscape(const char* text);

}  // namespace vtx
