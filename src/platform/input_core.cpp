/*
 * Turns a backend's events into what the program sees: a 60 Hz retrace index from nanoseconds, a
 * clamped pointer, a latched press, a 64-key ring, and at most one present per retrace. Backends
 * call MovedTo, MouseButton, ShiftKey and QueueKey; the main loop reads ButtonsHeld and TakeKey; a
 * present goes PresentDue, then Presented, then FrameShown.
 */
#include "platform/input_core.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vtx {

namespace {
constexpr int64_t NANOS_PER_SECOND = 1000000000;
}

int64_t RetraceClock::IndexAt(int64_t nowNs) const {
  const int64_t nanos = nowNs - epochNs;
  // Floor division, so that a reading just before the start is retrace -1.
  const int64_t scaled = nanos * RETRACES_PER_SECOND;
  // Example: nanos = -1 gives scaled = -60, and -((60 + 999999999) / 1e9) = -1.
  return scaled >= 0 ? scaled / NANOS_PER_SECOND : -((-scaled + NANOS_PER_SECOND - 1) / NANOS_PER_SECOND);
}

int64_t RetraceClock::StartOf(int64_t index) const {
  // Rounds up, so the start reading falls inside its own retrace: StartOf(1) = epoch + 16666667,
  // and IndexAt of that is 1.
  return epochNs + (index * NANOS_PER_SECOND + RETRACES_PER_SECOND - 1) / RETRACES_PER_SECOND;
}

void InputCore::Trace(const char* format, ...) {
  if (!trace) return;
  char line[96];
  va_list args;
  va_start(args, format);
  // Longer lines are cut to 95 characters.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  trace(traceContext, line);
}

void InputCore::MovedTo(int nx, int ny) {
  nx = std::clamp(nx, 0, SCREEN_WIDTH - 1);
  ny = std::clamp(ny, 0, SCREEN_HEIGHT - 1);
  // An unchanged position, also after clamping, traces nothing.
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  Trace("pointer %d %d", x, y);
}

void InputCore::MouseButton(bool right, bool down) {
  (right ? rightDown : leftDown) = down;
  // A release leaves the latch set, so a press released before the next ButtonsHeld still counts.
  if (down) pressPending = true;
}

void InputCore::ShiftKey(bool right, bool down, bool repeat) {
  (right ? rightShift : leftShift) = down;
  if (down && !repeat) pressPending = true;
}

void InputCore::AllLost() {
  MouseLost();
  ShiftsLost();
  pressPending = false;
}

bool InputCore::ButtonsHeld(int64_t retrace) {
  bool held = leftDown || rightDown || leftShift || rightShift;
  if (pressPending) {
    pressPending = false;
    // Latching the retrace keeps the press reported by every later call in that same retrace.
    pressVisibleUntil = retrace;
  }
  if (pressVisibleUntil >= retrace) held = true;
  if (held != lastButtons) {
    lastButtons = held;
    Trace("buttons %d", held ? 1 : 0);
  }
  return held;
}

void InputCore::QueueKey(int code) {
  // A full ring keeps the oldest keys and drops this one.
  if (keyCount == KEY_QUEUE) return;
  keys[(keyHead + keyCount) % KEY_QUEUE] = code;
  ++keyCount;
}

int InputCore::TakeKey() {
  if (keyCount == 0) return 0;
  int code = keys[keyHead];
  keyHead = (keyHead + 1) % KEY_QUEUE;
  --keyCount;
  Trace("key %d", code);
  return code;
}

bool InputCore::PictureChanged(const ScreenView& view, bool force) const {
  return force || !presentedOnce || view.version != presentedVersion ||
         (view.pointerVisible && (x != presentedX || y != presentedY));
}

bool InputCore::PresentDue(const ScreenView& view, int64_t retrace, bool force) {
  if (!PictureChanged(view, force)) return false;
  if (retrace == presentedRetrace) return false;  // once a retrace; the next call catches up
  presentedRetrace = retrace;
  return true;
}

void InputCore::Presented(const ScreenView& view) {
  presentedOnce = true;
  presentedVersion = view.version;
  presentedX = x;
  presentedY = y;
}

void InputCore::FrameShown() {
  ++frames;
  Trace("frame %u version %u", frames, presentedVersion);
}

}  // namespace vtx
