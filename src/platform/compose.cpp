// ComposeFrame on its own, without libpng, so that every platform (the
// browser too, which has no libpng) shows the same picture as a snapshot;
// and the picture kept as page values, for a machine that sends on only
// what changed.
#include "platform/compose.h"

#include <algorithm>
#include <cstring>

#include "platform/png_writer.h"

namespace vtx {

namespace {

// Rows [top, bottom) of the picture; empty when bottom <= top.
struct RowSpan {
  int top = 0, bottom = 0;
  bool Holds(int y) const { return y >= top && y < bottom; }
};

// The rows the pointer covers (none while it is hidden).
RowSpan PointerRows(const ScreenView& view, int py) {
  if (!view.pointerVisible) return {};
  const int top = py - view.hotY;
  return {std::max(top, 0), std::min(top + 16, SCREEN_HEIGHT)};
}

// Whether the pointer covers row y, and the row of its masks there.
bool PointerOnRow(const ScreenView& view, int py, int y, int& maskRow) {
  maskRow = y - (py - view.hotY);
  return PointerRows(view, py).Holds(y);
}

// Equal runs of bytes, sixteen at a time in two words and one test (the
// browser's memcmp goes byte by byte). `n` is a multiple of 16.
bool SameBytes(const uint8_t* a, const uint8_t* b, int n) {
  for (int i = 0; i < n; i += 16) {
    uint64_t x[2], y[2];
    std::memcpy(x, a + i, 16);
    std::memcpy(y, b + i, 16);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1])) != 0) return false;
  }
  return true;
}
static_assert(SCREEN_WIDTH % 16 == 0);

uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Where rows a and b, which differ, first differ from the left, and where
// the difference ends on the right: eight bytes a step over the equal
// stretches (a row the pointer moved on differs only in a few columns).
int FirstDifference(const uint8_t* a, const uint8_t* b) {
  int x = 0;
  while (Word(a + x) == Word(b + x)) x += 8;
  while (a[x] == b[x]) ++x;
  return x;
}
int EndOfDifference(const uint8_t* a, const uint8_t* b) {
  int x = SCREEN_WIDTH;
  while (Word(a + x - 8) == Word(b + x - 8)) x -= 8;
  while (a[x - 1] == b[x - 1]) --x;
  return x;
}

}  // namespace

void ComposeRow(const ScreenView& view, int px, int py, int y, uint8_t* values) {
  std::memcpy(values, view.shownPage + y * SCREEN_WIDTH, SCREEN_WIDTH);
  int r;
  if (!PointerOnRow(view, py, y, r)) return;
  // The pointer works on pixel values, as on the display: AND then XOR the
  // 4-bit value, then show it through the colours. Values 0..3 map to the
  // page values; the XOR with 15 of colour 15 gives colour 0 over colour 15.
  const int left = px - view.hotX;
  for (int k = 0; k < 16; ++k) {
    const int x = left + k;
    if (x < 0 || x >= SCREEN_WIDTH) continue;
    const uint16_t bit = static_cast<uint16_t>(0x8000 >> k);
    int value = values[x] * 5;  // page value p shows colour 5p
    if (!(view.cursorMasks[r] & bit)) value = 0;
    if (view.cursorMasks[16 + r] & bit) value ^= 15;
    values[x] = static_cast<uint8_t>(value == 15 ? 3 : value == 10 ? 2 : value == 5 ? 1 : 0);
  }
}

void ComposeFrame(const ScreenView& view, int px, int py, uint32_t* rgb) {
  if (!view.shownPage) {
    std::memset(rgb, 0, sizeof(uint32_t) * SCREEN_WIDTH * SCREEN_HEIGHT);
    return;
  }
  uint8_t row[SCREEN_WIDTH];
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    ComposeRow(view, px, py, y, row);
    uint32_t* out = rgb + y * SCREEN_WIDTH;
    for (int x = 0; x < SCREEN_WIDTH; ++x) out[x] = view.colours[row[x] & 3];
  }
}

void ColourRect(const uint8_t* values, const uint32_t words[4], const PictureRect& rect, uint32_t* out) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* v = values + y * SCREEN_WIDTH;
    uint32_t* o = out + y * SCREEN_WIDTH;
    for (int x = rect.left; x < rect.right; ++x) o[x] = words[v[x] & 3];
  }
}

void ShownPicture::TakeRow(const ScreenView& view, int px, int py, int y, PictureRect& changed) {
  uint8_t row[SCREEN_WIDTH];
  const uint8_t* now = view.shownPage + y * SCREEN_WIDTH;
  int maskRow;
  if (PointerOnRow(view, py, y, maskRow)) {
    ComposeRow(view, px, py, y, row);
    now = row;
  }
  uint8_t* kept = values.data() + y * SCREEN_WIDTH;
  if (known && SameBytes(now, kept, SCREEN_WIDTH)) return;
  int left = 0, right = SCREEN_WIDTH;
  if (known) {
    left = FirstDifference(now, kept);
    right = EndOfDifference(now, kept);
  }
  std::memcpy(kept + left, now + left, right - left);
  changed.left = std::min(changed.left, left);
  changed.right = std::max(changed.right, right);
  changed.top = std::min(changed.top, y);
  changed.bottom = y + 1;
}

PictureRect ShownPicture::Update(const ScreenView& view, int px, int py) {
  if (!view.shownPage) return {};
  const RowSpan pointer = PointerRows(view, py);
  PictureRect changed{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    // A row that neither the page nor the pointer changed is still as kept.
    const bool pointerThere = pointer.Holds(y) || (y >= pointerTop && y < pointerBottom);
    if (known && !pointerThere && view.rowVersions[y] == rowVersions[y]) continue;
    rowVersions[y] = view.rowVersions[y];
    TakeRow(view, px, py, y, changed);
  }
  pointerTop = pointer.top;
  pointerBottom = pointer.bottom;
  known = true;
  return changed.Empty() ? PictureRect{} : changed;
}

}  // namespace vtx
