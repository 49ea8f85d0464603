// What every machine with a real user does the same way between its events
// and the Platform interface: the retrace clock, the key ring, the pointer,
// the held-press latch of the buttons, and the pacing of presents. The
// desktop and the browser each hold one; each only turns its own events into
// these calls and draws what it is told to present.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace vtx {

constexpr int RETRACES_PER_SECOND = 60;
// The PC's tone: the timer's 1193182 Hz divided by 3000, for one 55 ms tick.
constexpr double BEEP_HZ = 1193182.0 / 3000.0;
constexpr int BEEP_MILLISECONDS = 55;

// A steady 60 Hz count from a start, in nanoseconds of the platform's own
// clock. Every start is computed from the first, so the rate never drifts.
struct RetraceClock {
  int64_t epochNs = 0;
  int64_t IndexAt(int64_t nowNs) const;
  int64_t StartOf(int64_t index) const;
};

class InputCore {
 public:
  // One line for each event a test may wait for (see the backends' trace).
  using TraceLine = void (*)(void* context, const char* line);
  void SetTrace(TraceLine line, void* context) {
    trace = line;
    traceContext = context;
  }

  // The pointer in screen pixels, kept inside the screen.
  int X() const { return x; }
  int Y() const { return y; }
  void MovedTo(int nx, int ny);

  // The left and right mouse buttons and the two Shift keys all count as
  // the program's one button.
  void MouseButton(bool right, bool down);
  void ShiftKey(bool right, bool down, bool repeat);
  bool MouseHeld() const { return leftDown || rightDown; }
  // Releases that will never arrive: the keyboard went elsewhere (Shift),
  // the pointer did (the mouse buttons), or the screen closed (everything).
  void ShiftsLost() { leftShift = rightShift = false; }
  void MouseLost() { leftDown = rightDown = false; }
  void AllLost();
  // A press that came and went between two calls is still reported, and
  // stays reported for the rest of that retrace, so that every look of one
  // main-loop pass agrees about it.
  bool ButtonsHeld(int64_t retrace);

  // The keys typed, oldest first; a full ring drops the new key (the
  // program's own buffer is far smaller anyway).
  void QueueKey(int code);
  int TakeKey();  // 0 when none

  // Polls since the last retrace; past QUIET_POLLS the caller is a loop that
  // polls without waiting, and the machine takes its turn at each poll.
  bool PollIsQuiet() { return ++pollsSinceRetrace <= QUIET_POLLS; }
  void RetracePassed() { pollsSinceRetrace = 0; }

  // Whether to present now: something visible changed (or `force`) and no
  // present happened in this retrace yet. True also claims the retrace.
  bool PresentDue(const ScreenView& view, int64_t retrace, bool force);
  // Whether something visible changed since the last present (or `force`).
  bool PictureChanged(const ScreenView& view, bool force) const;
  // What was presented, so an unchanged picture is not shown again.
  void Presented(const ScreenView& view);
  bool PresentedOnce() const { return presentedOnce; }
  void ForgetPresented() { presentedOnce = false; }
  // A picture reached the screen: counts it and traces "frame N version V".
  void FrameShown();
  uint32_t Frames() const { return frames; }

 private:
  void Trace(const char* format, ...);

  TraceLine trace = nullptr;
  void* traceContext = nullptr;

  int x = 0, y = 0;
  bool leftDown = false, rightDown = false, leftShift = false, rightShift = false;
  bool pressPending = false;       // a press not yet reported by ButtonsHeld
  int64_t pressVisibleUntil = -1;  // a reported press stays visible in this retrace
  bool lastButtons = false;        // last ButtonsHeld result, for the trace

  static constexpr int KEY_QUEUE = 64;
  int keys[KEY_QUEUE] = {};
  int keyHead = 0, keyCount = 0;

  static constexpr int QUIET_POLLS = 16;
  int pollsSinceRetrace = 0;

  bool presentedOnce = false;
  uint32_t presentedVersion = 0;
  int presentedX = -1, presentedY = -1;
  int64_t presentedRetrace = -1;
  uint32_t frames = 0;
};

}  // namespace vtx
