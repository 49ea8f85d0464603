// The browser machine: the 640x480 screen drawn into a <canvas> (the page
// shows it at any size, kept sharp), the program's own pointer
// drawn over it, keys turned into KeyCodes exactly as on the desktop, a
// steady 60 Hz retrace clock and the beep through Web Audio.
//
// The program keeps its blocking loops: the build uses Asyncify, so waiting
// for a retrace (and, in a loop that polls without waiting, every poll past
// the first few of a retrace) sleeps and hands the browser its turn. Input
// arrives only then, through callbacks that do nothing but record it.
//
// Only the html5 callbacks and the page's script (web/voltarix_pre.js) know
// about the browser; what they call here is plain C++.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vtx {

// Modifier bits for TranslateWebKey.
enum WebModifier : unsigned {
  WEB_SHIFT = 1,
  WEB_CTRL = 2,
  WEB_ALT = 4,
  WEB_META = 8,
};

// What a browser key press gives the program: `code` is the KeyCode (0:
// nothing), `handled` that the browser must not also act on it. `code` is
// KeyboardEvent.code (the key's place), `key` KeyboardEvent.key (what it
// types, or its name) as UTF-8. The rules are the desktop's: characters as
// their code page 437 code, Enter 13, Esc 27, Backspace 8, Ctrl+letter 1..26,
// F1..F10 (and their Shift, Ctrl and Alt forms), arrows, Insert, Delete and
// the other keys without a character as the negated PC scan code, and a key
// nobody knows as -255. Tab, the browser's own keys (Meta/Cmd combinations)
// and its zoom keys (Ctrl with +, - or 0) stay with the browser, so the
// keyboard can leave the picture and the page can be zoomed; no command uses
// them.
struct WebKeyPress {
  int code = 0;
  bool handled = false;
};
WebKeyPress TranslateWebKey(std::string_view code, std::string_view key, unsigned modifiers);

// The screen pixel under a point of the picture as the page shows it: the
// point's offset from the picture's top left corner and the picture's shown
// size, in the same unit (CSS pixels, fractions included, so that a picture
// shown smaller than 640x480 still reaches every pixel). Outside the picture
// the position runs on past its edges (the program clamps), so a drag can
// leave it; `inside` tells whether the point is on the picture.
struct ScreenPixel {
  int x = 0, y = 0;
  bool inside = false;
};
ScreenPixel ScreenPixelAt(double offsetX, double offsetY, double shownWidth, double shownHeight);

class WebPlatform : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // A browser always has a pointer (a touch screen gives mouse events too).
  bool PointerPresent() override { return true; }
  // 18 shows the canvas and starts taking input; 3 stops (the program is ending).
  void SetDisplayMode(int mode) override;
  void AttachView(const ScreenView* v) override { view = v; }
  void Poll() override;
  int PointerX() override { return x; }
  int PointerY() override { return y; }
  bool ButtonsHeld() override;
  // The browser cannot move the user's pointer: the program's pointer moves,
  // and the next movement of the mouse takes it back to the mouse.
  void WarpPointer(int nx, int ny) override;
  int TakeKey() override;
  void WaitRetrace() override;
  void Beep() override;
  void ConsoleWrite(std::string_view text) override;

  // What the browser's callbacks report (positions in screen pixels, not
  // yet clamped).
  void MovedTo(int nx, int ny);
  void MouseButton(int button, bool down);  // 0 left, 2 right
  bool MouseHeld() const { return leftDown || rightDown; }
  // True when the browser must not act on the key as well.
  bool KeyDown(std::string_view code, std::string_view key, unsigned modifiers, bool repeat);
  void KeyUp(std::string_view code);
  // The picture lost the keyboard (Shift releases will not arrive) or the
  // page lost the mouse (neither will button releases).
  void KeyboardLost();
  void EverythingLost();

  uint32_t FramesShown() const { return frames; }
  // Time the program spent working (not sleeping for a retrace), of it the
  // time spent showing frames, and the retraces it waited for, for the
  // page's measurements.
  double BusyMs() const { return busyMs; }
  double PresentMs() const { return presentMs; }
  uint32_t RetraceWaits() const { return retraceWaits; }

 private:
  void QueueKey(int code);
  void PresentIfDue();
  void Present();
  int64_t RetraceIndex(double nowMs) const;
  double RetraceStartMs(int64_t index) const;
  // Between retraces, every so often: the page looks at the circuit folder
  // (saves, print jobs) and keeps IndexedDB up to date.
  void LookAtFolderIfDue();
  void Trace(const char* format, ...);

  const ScreenView* view = nullptr;
  bool shown = false;  // display mode 18
  std::vector<uint32_t> rgb;       // the composed frame, 0xRRGGBB
  std::vector<uint32_t> shownRgb;  // the frame on the canvas
  std::vector<uint8_t> rgba;       // the same as canvas bytes

  bool presentedOnce = false;
  uint32_t presentedVersion = 0;
  int presentedX = -1, presentedY = -1;
  int64_t presentedRetrace = -1;
  uint32_t frames = 0;

  int x = 0, y = 0;
  bool leftDown = false, rightDown = false, leftShift = false, rightShift = false;
  bool pressPending = false;
  int64_t pressVisibleUntil = -1;
  bool lastButtons = false;

  // Polls since the last retrace; past QUIET_POLLS the caller is a loop that
  // polls without waiting, and each poll sleeps a moment (the browser's turn).
  static constexpr int QUIET_POLLS = 16;
  int pollsSinceRetrace = 0;

  static constexpr int KEY_QUEUE = 64;
  int keys[KEY_QUEUE] = {};
  int keyHead = 0, keyCount = 0;

  double epochMs = 0;
  int64_t folderLookedAt = -1;  // retrace of the last look at the folder
  bool tracing = false;
  double awakeSinceMs = 0;  // when the last wait for a retrace ended
  double busyMs = 0;
  double presentMs = 0;  // of busyMs, composing frames and handing them to the page
  uint32_t retraceWaits = 0;
};

}  // namespace vtx
