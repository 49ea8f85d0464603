// What the user sees, composed from the view: the shown page with the
// program's pointer over it. A whole frame in colours for snapshots and the
// desktop (ComposeFrame, in png_writer.h), or, for a machine that keeps the
// picture as page values and sends on only what changed (the browser
// page), the rectangle that changed since the last picture.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace vtx {

// Row y of what the user sees as page values 0..3 (SCREEN_WIDTH of them):
// the shown page's row, with the pointer at (px, py) over it when visible
// (the page value ANDed with the screen mask, then XORed with the cursor
// mask, as a mouse driver does).
void ComposeRow(const ScreenView& view, int px, int py, int y, uint8_t* values);

// A rectangle of the picture: columns [left, right) of rows [top, bottom).
struct PictureRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Columns [left, right) of rows [top, bottom) of a picture of page values
// (SCREEN_WIDTH a row) as `words[value & 3]`, into the same places of `out`
// (SCREEN_WIDTH words a row).
void ColourRect(const uint8_t* values, const uint32_t words[4], const PictureRect& rect, uint32_t* out);

// The picture last shown, kept as page values, one byte each, row by row.
class ShownPicture {
 public:
  // Takes in what the user sees now (the view with the pointer at (px,
  // py)) and returns the smallest rectangle that holds every pixel that
  // changed: the whole picture the first time and after Forget, empty when
  // nothing changed. Only the rows the view's row versions say changed,
  // and those the pointer covered then or covers now, are looked at, so
  // the view must mark every row its page changed on (the display's
  // writers do); a view started afresh (the screen reset) counts its
  // versions from 0 again, so Forget comes first.
  PictureRect Update(const ScreenView& view, int px, int py);
  const uint8_t* Values() const { return values.data(); }
  // What was shown is lost (the next Update reports the whole picture).
  void Forget() { known = false; }

 private:
  // Row y as the user sees it now, kept, with `changed` grown by what
  // differed.
  void TakeRow(const ScreenView& view, int px, int py, int y, PictureRect& changed);

  std::vector<uint8_t> values = std::vector<uint8_t>(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
  bool known = false;
  // The view's row versions as taken in, and the rows the pointer covered
  // in `values`.
  uint32_t rowVersions[SCREEN_HEIGHT] = {};
  int pointerTop = 0, pointerBottom = 0;
};

}  // namespace vtx
