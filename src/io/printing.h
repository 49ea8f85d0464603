// Printing the screen below the menu bar as PCL (laser/ink) or ESC/P (dot
// matrix), turned a quarter turn.
#pragma once
#include <cstdint>

namespace vtx {

enum PrinterKind : int16_t { LASER_INK = 0, DOT_MATRIX = 1 };
extern PrinterKind printerKind;

void PrintScreen();
void PrintLaser();
void PrintDotMatrix();

}  // namespace vtx
