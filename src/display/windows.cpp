#include "display/windows.h"

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"

namespace vtx {

void DrawWindow(int col, int row, int cols, int rows, const uint8_t* title) {
  const WindowGeometry g{col, row, cols, rows};
  const int L = g.Left(), R = g.Right(), T = g.Top(), B = g.Bottom();
  const int clientX = 6 * col, clientY = 12 * row;

  for (int y = clientY; y < B; ++y) {
    MoveTo(clientX, y);
    LineTo(R - 1, y, 0x000F);
  }

  // The right top piece is 30 pixels wide and carries the close box, so the
  // top band has three middle pieces fewer than the bottom band.
  DrawImage(L, T, artwork.frameTopLeft, false);
  for (int i = 0; i <= cols - 4; ++i) DrawImage(clientX + 6 * i, T, artwork.frameTop, false);
  DrawImage(R - 18, T, artwork.frameTopRight, false);

  for (int i = 0; i < rows; ++i) {
    DrawImage(L, clientY + 12 * i, artwork.frameLeft, false);
    DrawImage(R, clientY + 12 * i, artwork.frameRight, false);
  }

  DrawImage(L, B, artwork.frameBottomLeft, false);
  for (int i = 0; i < cols; ++i) DrawImage(clientX + 6 * i, B, artwork.frameBottom, false);
  DrawImage(R, B, artwork.frameBottomRight, false);

  DrawTitle(clientX + 12, clientY - 18, title);
  FlushPixels();
}

void DrawWindow(const WindowGeometry& w, const uint8_t* title) {
  DrawWindow(w.col, w.row, w.cols, w.rows, title);
}

}  // namespace vtx
