// A stand-in program for trying the desktop platform by hand and measuring
// it on its own: it polls like the program's main loop (pointer, buttons and
// keys each pass, then two retraces), paints a dot where a button is held,
// beeps on any key but Esc, and ends on Esc or when its window is closed.
#include <cstdio>
#include <vector>

#include "platform/sdl_platform.h"
#include "platform/services.h"

int main() {
  vtx::SdlPlatform platform;
  try {
    platform.SetDisplayMode(18);
  } catch (const vtx::ProgramEnd& end) {
    return end.status;
  }
  std::vector<uint8_t> page(vtx::SCREEN_WIDTH * vtx::SCREEN_HEIGHT, 0);
  for (int x = 0; x < 640; ++x)
    for (int y = 0; y < 13; ++y) page[y * 640 + x] = 3;
  vtx::ScreenView view;
  view.shownPage = page.data();
  const uint32_t colours[4] = {0x000000, 0x00AA00, 0xAA0000, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) view.colours[i] = colours[i];
  for (int r = 0; r < 16; ++r) {  // a plain arrow
    uint16_t body = r < 11 ? static_cast<uint16_t>(0xFFFF << (16 - r)) : 0;
    view.cursorMasks[r] = static_cast<uint16_t>(~(body | (body >> 1)));
    view.cursorMasks[16 + r] = body;
  }
  view.pointerVisible = true;
  view.version = 1;
  platform.AttachView(&view);
  platform.WarpPointer(50, 50);
  for (;;) {
    platform.Poll();
    int x = platform.PointerX(), y = platform.PointerY();
    platform.Poll();
    bool held = platform.ButtonsHeld();
    for (int k = platform.TakeKey(); k != 0; k = platform.TakeKey()) {
      std::printf("key %d\n", k);
      std::fflush(stdout);
      if (k == 27) return 0;
      platform.Beep();
    }
    platform.Poll();
    if (held && page[y * 640 + x] != 1) {
      page[y * 640 + x] = 1;
      ++view.version;
    }
    platform.WaitRetrace();
    platform.WaitRetrace();
  }
}
