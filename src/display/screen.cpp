/*
 * Holds the two pixel pages and the view the platform presents. Drawing writes page values into
 * the drawing page, and any write that lands on the shown page stamps its row through TouchRow.
 * Palette-register and colour-table changes recompute the view's four colours. InitScreen needs
 * the font loaded, since it packs the glyph rows; it then sets registers and colours before the
 * first UpdateViewPage. BeginFrame and ShowFrame bracket a full redraw on the hidden page.
 */
#include "display/screen.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/drawing.h"
#include "display/palette.h"
#include "display/text.h"
#include "platform/services.h"

namespace vtx {

Screen screen;

const uint8_t PALETTE_REGISTERS[17] = {0, 5, 10, 15, 5, 0, 0, 0, 10, 0, 0, 0, 15, 0, 0, 0, 0};

namespace {
uint32_t ColourOf(int tableIndex) {
  // Masking keeps any register value inside the 256 table entries.
  const uint8_t* c = screen.colourTable[tableIndex & 0xFF];
  // Six-bit components widened to eight bits the way a DAC does: repeat the top bits.
  auto widen = [](int v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  // Example: component 63 widens to 252|3 = 255, and 32 widens to 128|2 = 130.
  return (widen(c[0]) << 16) | (widen(c[1]) << 8) | widen(c[2]);
}

void UpdateViewColours() {
  for (int p = 0; p < 4; ++p) {
    // The shown page's pixel value is p on page A and 4p on page B.
    int pixelValue = screen.shownPage == PAGE_A ? p : 4 * p;
    // On page B the value sits in bits 2-3, so page value 2 reads register 8.
    screen.view.colours[p] = ColourOf(screen.paletteRegisters[pixelValue]);
  }
  TouchView();
}

// Another page shown (or the page reset): every row may differ.
void UpdateViewPage() {
  screen.view.shownPage = screen.pages[screen.shownPage];
  TouchView();
  // Every row gets the fresh version, so each counts as changed since the last presentation.
  std::fill(std::begin(screen.view.rowVersions), std::end(screen.view.rowVersions), screen.view.version);
  UpdateViewColours();
}
}  // namespace

void TouchView() { ++screen.view.version; }

void ResetScreen() {
  std::memset(screen.pages, 0, sizeof screen.pages);
  screen.drawingPage = screen.shownPage = PAGE_A;
  screen.penX = screen.penY = 0;
  std::memset(screen.paletteRegisters, 0, sizeof screen.paletteRegisters);
  // The colour table stays black until InitScreen or SetColourTableEntry fills it.
  std::memset(screen.colourTable, 0, sizeof screen.colourTable);
  screen.view = ScreenView{};
  AttachPointerView(&screen.view);
  UpdateViewPage();
}

int PageValueAt(int page, int x, int y) { return screen.pages[page][y * SCREEN_WIDTH + x]; }

int ShownValue(int x, int y) { return PageValueAt(screen.shownPage, x, y); }

void SetPaletteRegisters(const uint8_t values[17]) {
  std::memcpy(screen.paletteRegisters, values, 17);
  UpdateViewColours();
}

void SetColourTableEntry(int index, int red6, int green6, int blue6) {
  // Components are masked to six bits; every call recomputes all four view colours.
  screen.colourTable[index][0] = static_cast<uint8_t>(red6 & 63);
  screen.colourTable[index][1] = static_cast<uint8_t>(green6 & 63);
  screen.colourTable[index][2] = static_cast<uint8_t>(blue6 & 63);
  UpdateViewColours();
}


void InitScreen() {
  // The font and the top bar's right end, for the platform's own notices.
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < ScreenView::GLYPH_ROWS; ++r) {
      uint8_t row = 0;
      for (int k = 0; k < ScreenView::GLYPH_COLUMNS; ++k)
        if (font.glyphs[c].pixels[r * GLYPH_WIDTH + k] != 0) row |= static_cast<uint8_t>(0x20 >> k);
      screen.view.glyphRows[c][r] = row;
    }
  screen.view.noticeLeft = FIELDS_X;
  screen.view.noticeRight = CLOSE_BOX_X;
  screen.view.noticeTop = 0;
  SetPaletteRegisters(PALETTE_REGISTERS);
  // This must follow SetPaletteRegisters, so the safe colours overwrite the loaded ones and the
  // view picks them up.
  ApplyPaletteColours();
  screen.drawingPage = screen.shownPage = PAGE_A;
  UpdateViewPage();
  MoveTo(0, 0);
  SetTextColours(0, 15);
}

void FlushPixels() {}

namespace {
// Pixels x0..x1 of row y in the colour, clipped to the screen.
void SolidRun(int x0, int x1, int y, Colour colour) {
  if (y < 0 || y >= SCREEN_HEIGHT) return;
  if (x0 < 0) x0 = 0;
  if (x1 > SCREEN_WIDTH - 1) x1 = SCREEN_WIDTH - 1;
  if (x0 > x1) return;
  // The whole clipped run is written with one memset, and the row is touched once.
  const uint8_t value = static_cast<uint8_t>(PageValue(colour, screen.drawingPage));
  std::memset(&screen.pages[screen.drawingPage][y * SCREEN_WIDTH + x0], value, x1 - x0 + 1);
  if (screen.drawingPage == screen.shownPage) TouchRow(y);
}
}  // namespace

void MoveTo(int x, int y) {
  screen.penX = static_cast<int16_t>(x);
  screen.penY = static_cast<int16_t>(y);
}

void LineTo(int x, int y, LineStyle style) {
  int px = screen.penX, py = screen.penY;
  // The pen ends at the target before drawing, so consecutive LineTo calls chain.
  MoveTo(x, y);
  int x0 = px < x ? px : x, x1 = px < x ? x : px;
  int y0 = py < y ? py : y, y1 = py < y ? y : py;
  int pattern = style >> 8;
  Colour colour = static_cast<Colour>(style & 0xFF);
  int mask = 0x80;
  // Only the top edge at y0 and the left edge at x0 of the bounding box are drawn, so a diagonal
  // pair of points gives an L.
  if (pattern == 0) {  // solid: the common case of every wire, written a run at a time
    SolidRun(x0, x1, y0, colour);
    for (int Y = y0; Y <= y1; ++Y) PlotPixel(x0, Y, colour);
    return;
  }
  for (int X = x0; X <= x1; ++X) {
    // A set bit skips the pixel. The mask runs on from the horizontal part into the vertical one.
    // Example: style 0x330A draws colour 10 as two pixels on, two off.
    if ((mask & pattern) == 0) PlotPixel(X, y0, colour);
    mask >>= 1;
    if (mask == 0) mask = 0x80;
  }
  for (int Y = y0; Y <= y1; ++Y) {
    if ((mask & pattern) == 0) PlotPixel(x0, Y, colour);
    mask >>= 1;
    if (mask == 0) mask = 0x80;
  }
}

bool PixelIs(int x, int y, Colour colour) {
  if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return false;
  // Pixels off the screen never match, so callers need no clipping.
  return ShownValue(x, y) == PageValue(colour, screen.shownPage);
}

void RecolourRect(int x, int y, int w, int h, Colour colour) {
  ShowPointer(false);
  for (int Y = y; Y < y + h; ++Y)
    for (int X = x; X < x + w; ++X)
      if (!PixelIs(X, Y, 0)) PlotPixel(X, Y, colour);
  FlushPixels();
  ShowPointer(true);
}

void DrawGrid() {
  ShowPointer(false);
  for (int r = 0; r < SCREEN_HEIGHT / GRID_STEP; ++r)
    for (int c = 0; c < SCREEN_WIDTH / GRID_STEP; ++c) PlotPixel(GRID_STEP * c, GRID_STEP * r, GridDotColour(c, r));
  ShowPointer(true);
}

void BeginFrame() {
  ShowPointer(false);
  screen.drawingPage = 1 - screen.shownPage;
  // The hidden page is cleared to value 0; no row is touched because it is not shown.
  std::memset(screen.pages[screen.drawingPage], 0, sizeof screen.pages[0]);
  ShowPointer(true);
}

void ShowFrame() {
  screen.shownPage = screen.drawingPage;
  // UpdateViewPage marks every row, because the whole picture changes at once.
  UpdateViewPage();
}

}  // namespace vtx
