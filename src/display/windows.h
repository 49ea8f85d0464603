// Framed windows drawn straight onto the shown page: a colour-15 client area
// measured in character cells, the frame pieces around it, the title.
#pragma once
#include <cstdint>

namespace vtx {

struct WindowGeometry {
  int col, row, cols, rows;
  int Left() const { return 6 * col - 12; }
  int Right() const { return 6 * (col + cols); }
  int Top() const { return 12 * row - 24; }
  int Bottom() const { return 12 * (row + rows); }
  int CloseBoxX() const { return Right() - 14; }
  int CloseBoxY() const { return 12 * row - 18; }
};

constexpr WindowGeometry ABOUT_WINDOW{26, 9, 53, 21};
constexpr WindowGeometry HELP_WINDOW{5, 2, 96, 35};
constexpr WindowGeometry CAUTION_WINDOW{19, 8, 29, 7};
constexpr WindowGeometry PRINT_WINDOW{20, 7, 26, 9};
constexpr WindowGeometry FILE_WINDOW{11, 5, 60, 19};

// Draws the window; the caller hides the pointer around it. Leaves ink 15,
// paper -1.
void DrawWindow(int col, int row, int cols, int rows, const uint8_t* title);
void DrawWindow(const WindowGeometry& w, const uint8_t* title);

}  // namespace vtx
