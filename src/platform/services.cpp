/*
 * Holds the machine-independent half of the pointer, keyboard and timing services in the global
 * `services` state, and reaches the machine only through the installed Platform. PointerX,
 * PointerY, ButtonsDown and the key calls first run Pump, which runs a pending termination, polls
 * the platform and moves typed keys into the key buffer that ReadKey drains oldest first. Pointer
 * hiding is a nesting count; it is copied, with the shape and x range, into an attached
 * ScreenView, whose version rises when the shape or visibility changes. The program ends by
 * throwing ProgramEnd.
 */
#include "platform/services.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>


namespace vtx {

ServicesState services;

namespace {
std::atomic<bool> terminationRequested{false};
TerminationHandler terminationHandler = nullptr;

// Keys typed on the machine enter the same 15-key buffer as pushed ones.
void TakeTypedKeys() {
  Platform& p = CurrentPlatform();
  // TakeKey gives an ASCII code when positive and a negated scan code when negative: -59 is pushed
  // as 59 << 8 = 15104, which ReadKey turns back into -59.
  for (int k = p.TakeKey(); k != 0; k = p.TakeKey()) {
    if (k > 0)
      PushKey(k & 0xFF);
    else
      PushKey(((-k) & 0xFF) << 8);
  }
}

void Pump() {
  // A signal that comes before the main loop has installed the handler
  // stays pending until it has, rather than being dropped.
  if (terminationHandler && terminationRequested.exchange(false)) terminationHandler();
  CurrentPlatform().Poll();
  TakeTypedKeys();
}

// X is clamped to the current range, Y always to the full screen height.
int ClampX(int x) { return x < services.minX ? services.minX : x > services.maxX ? services.maxX : x; }
int ClampY(int y) { return y < 0 ? 0 : y > SCREEN_HEIGHT - 1 ? SCREEN_HEIGHT - 1 : y; }

// The view shows the pointer where the program sees it, within this range.
void SetRange(int minX, int maxX) {
  services.minX = minX;
  services.maxX = maxX;
  if (!services.view) return;
  services.view->pointerMinX = minX;
  services.view->pointerMaxX = maxX;
}
}  // namespace

void UsePlatform(Platform* platform) { services.platform = platform; }

Platform& CurrentPlatform() { return *services.platform; }

void ResetServices() {
  Platform* keep = services.platform;
  ScreenView* view = services.view;
  // Clears keys, counts, range, shape and refusals; the platform and view belong to their
  // installers, so they are carried across.
  std::memset(&services, 0, sizeof services);
  services.platform = keep;
  services.view = view;
  services.hideCount = 1;  // the pointer starts hidden, as after a driver reset
  // Passes the full-width range on to the view as well.
  SetRange(0, SCREEN_WIDTH - 1);
  terminationRequested = false;
  terminationHandler = nullptr;  // a run that ended by exception left it set
}

bool PointerPresent() {
  bool present = CurrentPlatform().PointerPresent();
  services.hideCount = 1;
  SetRange(0, SCREEN_WIDTH - 1);
  return present;
}

void ShowPointer(bool on) {
  // Hides nest: after two hides, two shows are needed before hideCount reaches 0.
  services.hideCount += on ? -1 : 1;
  if (services.hideCount < 0) services.hideCount = 0;  // a show without a hide is a no-op
  UpdatePointerView();
}

bool PointerVisible() { return services.hideCount == 0; }

int PointerX() {
  Pump();
  return ClampX(CurrentPlatform().PointerX());
}

int PointerY() {
  Pump();
  return ClampY(CurrentPlatform().PointerY());
}

bool ButtonsDown() {
  Pump();
  return CurrentPlatform().ButtonsHeld();
}

void SetPointerShape(const uint16_t shape[32], int hotX, int hotY) {
  services.shape = shape;
  if (!services.view) return;
  std::memcpy(services.view->cursorMasks, shape, sizeof services.view->cursorMasks);
  services.view->hotX = hotX;
  services.view->hotY = hotY;
  UpdatePointerView();
  ++services.view->version;
}

void AttachPointerView(ScreenView* view) {
  services.view = view;
  SetRange(services.minX, services.maxX);
  UpdatePointerView();
}

void UpdatePointerView() {
  if (!services.view) return;
  // With no shape installed the pointer stays hidden even when the count is 0.
  bool visible = PointerVisible() && services.shape != nullptr;
  if (visible != services.view->pointerVisible) {
    services.view->pointerVisible = visible;
    ++services.view->version;
  }
}

void SetPointerXRange(int minX, int maxX) {
  SetRange(minX, maxX);
  int x = CurrentPlatform().PointerX();
  // A pointer outside the new range is moved to its nearest edge with y kept: with range 100..500
  // and x = 20 it goes to 100.
  if (x != ClampX(x)) CurrentPlatform().WarpPointer(ClampX(x), CurrentPlatform().PointerY());
}

void SetPointerPosition(int x, int y) { CurrentPlatform().WarpPointer(ClampX(x), ClampY(y)); }

bool KeyWaiting() {
  Pump();
  return services.keyCount > 0;
}

KeyCode ReadKey() {
  while (services.keyCount == 0) Pump();
  uint16_t word = services.keys[0];
  --services.keyCount;
  // Shifts the rest down so keys[0] stays the oldest.
  std::memmove(services.keys, services.keys + 1, services.keyCount * sizeof services.keys[0]);
  int ascii = word & 0xFF, scan = word >> 8;
  // Word 0x1C0D reads as ASCII 13; a word whose low byte is 0 reads as its negated scan code.
  return static_cast<KeyCode>(ascii != 0 ? ascii : -scan);
}

void PushKey(int code) {
  if (services.keyCount >= KEY_BUFFER_SIZE) return;  // a full buffer drops the key
  services.keys[services.keyCount++] = static_cast<uint16_t>(code);
}

void DiscardKeys() {
  Pump();
  services.keyCount = 0;
}

void ShowTitle(std::string_view text) { CurrentPlatform().ShowTitle(text); }

void ShowCues(std::string_view file, std::string_view notice) { CurrentPlatform().ShowCues(file, notice); }
bool KeepBeforeReplacing(const std::string& path, const std::string& written) {
  // A tool writing files without a machine (vtxtool) keeps them where they are.
  return services.platform == nullptr || services.platform->KeepBeforeReplacing(path, written);
}

bool FileToOpenWaiting() { return CurrentPlatform().FileToOpenWaiting(); }

std::string TakeFileToOpen(bool wanted) { return CurrentPlatform().TakeFileToOpen(wanted); }

void WaitRetraces(int n) {
  for (int i = 0; i < n; ++i) {
    CurrentPlatform().WaitRetrace();
    Pump();
  }
}

int WaitPassesUnlessInput(int passes) {
  int retraces = CurrentPlatform().WaitRetracesUnlessInput(2 * passes);
  Pump();
  // For example, with 3 passes asked (6 retraces) and input arriving after 3 retraces, one more
  // retrace is waited, and 4 / 2 = 2 passes are returned.
  if (retraces % 2 != 0) {  // whole passes only
    CurrentPlatform().WaitRetrace();
    Pump();
    ++retraces;
  }
  return retraces / 2;
}

// Never below 1, even when the platform allows fewer than two retraces.
int IdlePassesAtMost() { return std::max(1, CurrentPlatform().IdleRetracesAtMost() / 2); }

void Beep() {
  ++services.beepCount;
  CurrentPlatform().Beep();
}

void SetDisplayMode(int mode) { CurrentPlatform().SetDisplayMode(mode); }

void FatalMessage(std::string_view text) {
  // Switches to mode 3 before writing, so the message goes out with the display left in that mode.
  SetDisplayMode(3);
  std::string line(text);
  line += "\n";
  CurrentPlatform().ConsoleWrite(line);
  throw ProgramEnd{0};
}

void EndProgram() {
  if (services.ioErrorPending) {
    CurrentPlatform().ConsoleWrite("\nERROR 3: I/O ERROR \n");
    throw ProgramEnd{3};
  }
  throw ProgramEnd{0};
}

void RequestTermination() { terminationRequested = true; }

void SetTerminationHandler(TerminationHandler handler) { terminationHandler = handler; }

int TerminateForLostDisplay() {
  const TerminationHandler handler = terminationHandler;
  if (!handler) return 1;
  // Cleared before the call, so a second lost display returns 1 instead of running the handler
  // again. A ProgramEnd thrown by the handler supplies the status; a normal return gives 0.
  terminationHandler = nullptr;  // once
  try {
    handler();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace vtx
