// The two-page 640x480 screen of 2-bit pixels. A full redraw is built on the
// hidden page and then shown at once; menus and windows draw on the shown one.
#pragma once
#include <cstdint>

#include "platform/services.h"

namespace vtx {

using Colour = int16_t;     // 0, 5, 10, 15 in use; as paper, -1 = none
using LineStyle = uint16_t; // high byte gap pattern (set bit = skip), low byte colour

constexpr int PAGE_A = 0, PAGE_B = 1;

struct Screen {
  uint8_t pages[2][SCREEN_WIDTH * SCREEN_HEIGHT];  // page values 0..3
  int drawingPage;  // writes go here
  int shownPage;    // the display shows this one
  int penX, penY;   // shared with the text cursor
  uint8_t paletteRegisters[17];
  uint8_t colourTable[256][3];  // red, green, blue, six bits each
  ScreenView view;              // what the platform presents
};
extern Screen screen;

// Fixed palette registers: page value p shows colour-table entry 5p on either page.
extern const uint8_t PALETTE_REGISTERS[17];

void ResetScreen();
void InitScreen();
inline void PlotPixel(int x, int y, Colour colour);
void FlushPixels();
void MoveTo(int x, int y);
void LineTo(int x, int y, LineStyle style);
bool PixelIs(int x, int y, Colour colour);
void RecolourRect(int x, int y, int w, int h, Colour colour);
void DrawGrid();
// DrawGrid's dots: one every GRID_STEP pixels across and down, from (0, 0);
// the dot of every GRID_MAJOR-th column in every GRID_MAJOR-th row in colour
// 15, the others in 10.
constexpr int GRID_STEP = 8, GRID_MAJOR = 4;
inline Colour GridDotColour(int column, int row) {
  return column % GRID_MAJOR == 0 && row % GRID_MAJOR == 0 ? 15 : 10;
}
void BeginFrame();
void ShowFrame();

// The page value colour v stores on a page: bits 0-1 on page A, bits 2-3 on B.
inline int PageValue(Colour colour, int page) { return page == PAGE_A ? (colour & 3) : ((colour >> 2) & 3); }
// The page value of a pixel of the shown page (tests and the printer read it).
int ShownValue(int x, int y);
int PageValueAt(int page, int x, int y);

// Palette changes reach the platform's view through these; the pointer's
// through the services.
void SetPaletteRegisters(const uint8_t values[17]);
void SetColourTableEntry(int index, int red6, int green6, int blue6);
// Marks the shown picture changed (for platforms that present on change).
void TouchView();
// Marks row y of the shown page changed, and with it the picture. Inline:
// every pixel written on the shown page comes through here.
inline void TouchRow(int y) { screen.view.rowVersions[y] = ++screen.view.version; }

// Pixels are written at once; FlushPixels stays a valid call so callers keep
// the batching rhythm of a planar display without its cost here. Inline:
// every picture, character and wire goes through here.
inline void PlotPixel(int x, int y, Colour colour) {
  if (static_cast<unsigned>(x) >= unsigned{SCREEN_WIDTH} || static_cast<unsigned>(y) >= unsigned{SCREEN_HEIGHT}) return;
  const uint8_t value = static_cast<uint8_t>(PageValue(colour, screen.drawingPage));
  uint8_t& pixel = screen.pages[screen.drawingPage][y * SCREEN_WIDTH + x];
  if (pixel == value) return;
  pixel = value;
  if (screen.drawingPage == screen.shownPage) TouchRow(y);
}

}  // namespace vtx
