// ComposeFrame on its own, without libpng, so that every platform (the
// browser too, which has no libpng) shows the same picture as a snapshot.
#include "platform/png_writer.h"

namespace vtx {

void ComposeFrame(const ScreenView& view, int px, int py, uint32_t* rgb) {
  for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) rgb[i] = view.shownPage ? view.colours[view.shownPage[i] & 3] : 0;
  if (!view.pointerVisible || !view.shownPage) return;
  // The pointer works on pixel values, as on the display: AND then XOR the
  // 4-bit value, then show it through the colours. Values 0..3 map to the
  // page values; the XOR with 15 of colour 15 gives colour 0 over colour 15.
  const int left = px - view.hotX, top = py - view.hotY;
  for (int r = 0; r < 16; ++r) {
    int y = top + r;
    if (y < 0 || y >= SCREEN_HEIGHT) continue;
    for (int k = 0; k < 16; ++k) {
      int x = left + k;
      if (x < 0 || x >= SCREEN_WIDTH) continue;
      uint16_t bit = static_cast<uint16_t>(0x8000 >> k);
      int value = view.shownPage[y * SCREEN_WIDTH + x] * 5;  // page value p shows colour 5p
      if (!(view.cursorMasks[r] & bit)) value = 0;
      if (view.cursorMasks[16 + r] & bit) value ^= 15;
      int p = value == 15 ? 3 : value == 10 ? 2 : value == 5 ? 1 : 0;
      rgb[y * SCREEN_WIDTH + x] = view.colours[p];
    }
  }
}

}  // namespace vtx
