// The Print command: its dialog chooses the printer language, then the page
// (io/print_page.h) goes to the printer port.
#pragma once
#include <cstdint>

#include "io/print_page.h"

namespace vtx {

enum PrinterKind : int16_t { LASER_INK = 0, DOT_MATRIX = 1 };
extern PrinterKind printerKind;

// The Print dialog: choose the printer language, then print or cancel.
void PrintScreen();
// Laser/Ink again, as at start.
void ResetPrinting();

}  // namespace vtx
