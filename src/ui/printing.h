// Printing the screen below the menu bar as PCL (laser/ink) or ESC/P (dot
// matrix), turned a quarter turn.
#pragma once
#include <cstdint>

namespace vtx {

enum PrinterKind : int16_t { LASER_INK = 0, DOT_MATRIX = 1 };
extern PrinterKind printerKind;

// The Print dialog: choose the printer language, then print or cancel.
void PrintScreen();
// One whole page each, from the shown screen, as one job for the printer port.
void PrintLaser();
void PrintDotMatrix();
// The byte ESC (0x1B) followed by the characters of `text`.
void SendEscape(const char* text);
// Laser/Ink again, as at start.
void ResetPrinting();

}  // namespace vtx
