// Feeds arbitrary bytes to the artwork loader as VOLTARIX.BMP: whatever the
// header claims, reading must stay inside the 320x200 working buffer and the
// cut pictures inside their storage. A file it refuses ends the program
// through FatalMessage, which throws ProgramEnd; that is a clean outcome.
// Whatever it accepts is then drawn: every picture, every glyph and both
// pointers, so that pictures of any contents are safe to draw.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "fuzz_support.h"
#include "model/circuit.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vtx;
  static fuzz::Machine machine;
  static bool entered = false;
  if (!entered) {
    // The loader looks in the current folder first.
    if (chdir(fuzz::ScratchDirectory().c_str()) != 0) std::abort();
    entered = true;
  }
  machine.Reset();
  std::FILE* f = std::fopen("VOLTARIX.BMP", "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();

  try {
    LoadArtwork();
  } catch (const ProgramEnd& end) {
    // Refused: the message went to the console and the status is 0.
    if (end.status != 0 || machine.platform->displayMode != 3) std::abort();
    return 0;
  }

  InitScreen();
  // One of each object type and a label, wired in a chain, so the redraw
  // uses every object picture, the two "on" pictures, wires and glyphs.
  for (int t = AND; t <= LABEL; ++t) {
    CircuitObject& o = circuit.rows[circuit.count];
    o = {static_cast<int16_t>(t), static_cast<int16_t>(20 + 36 * (t % 8)), static_cast<int16_t>(40 + 40 * (t / 8)),
         -1, -1, static_cast<int16_t>(t % 2 ? TRUE_VALUE : FALSE_VALUE), FALSE_VALUE};
    if (t != LABEL && circuit.count > 0) o.inputA = o.inputB = static_cast<int16_t>(circuit.count - 1);
    if (t == LABEL) o.state = 'H' | ('i' << 8);
    ++circuit.count;
  }
  circuit.selectionBox = {10, 30, 300, 140};
  drawing.gridOn = TRUE_VALUE;
  RedrawAll();
  ShowPointer(false);
  MoveTo(0, 200);
  SetTextColours(0, 15);
  for (int c = 0; c < 256; ++c) DrawChar(c);
  const Artwork& a = artwork;
  const Image* pictures[] = {&a.closeBoxImage, &a.closeBoxPressedImage, &a.radioOffImage, &a.radioOnImage,
                             &a.radioOffPressedImage, &a.radioOnPressedImage, &a.frameBottomLeft, &a.frameBottom,
                             &a.frameBottomRight, &a.frameLeft, &a.frameRight, &a.frameTopLeft, &a.frameTop,
                             &a.frameTopRight, &a.fieldLeftImage, &a.fieldMiddleImage, &a.fieldRightImage};
  int x = 0;
  for (const Image* p : pictures) {
    DrawImage(x, 300, *p, false);
    x += 40;
  }
  for (int i = 0; i < 4; ++i) {
    DrawImage(50 * i, 400, a.dialogButtonImages[i], false);
    DrawImage(50 * i, 420, a.dialogButtonPressedImages[i], true);
  }
  ShowPointer(true);
  SetPointerShape(a.connectCursor, 5, 5);
  SetPointerShape(a.arrowCursor, 0, 0);
  return 0;
}
