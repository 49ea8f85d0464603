// The part of a Platform that the desktop and the browser share: input
// through an InputCore, retraces from a RetraceClock, and presenting paced
// by both. A backend derives from it, turns its events into InputCore calls
// and shows the frames it is handed.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/input_core.h"
#include "platform/platform.h"

namespace vtx {

class CorePlatform : public Platform {
 public:
  CorePlatform(const CorePlatform&) = delete;
  CorePlatform& operator=(const CorePlatform&) = delete;

  // A desktop with a display, or a browser (a touch screen gives mouse
  // events too), always has a pointer.
  bool PointerPresent() override { return true; }
  void AttachView(const ScreenView* v) override { view = v; }
  int PointerX() override { return input.X(); }
  int PointerY() override { return input.Y(); }
  bool ButtonsHeld() override { return input.ButtonsHeld(Retrace()); }
  int TakeKey() override { return input.TakeKey(); }
  // Sleeps until the retrace clock's next start, then lets the backend take
  // in its events and present.
  void WaitRetrace() override;
  // Starts the tone and returns when its one tick has passed.
  void Beep() override;

  // For tests: pictures shown so far.
  uint32_t FramesShown() const { return input.Frames(); }
  // Time spent composing and showing them, for measurements.
  int64_t PresentNs() const { return presentNs; }

 protected:
  CorePlatform() = default;

  // The platform's steady clock, in nanoseconds.
  virtual int64_t Now() const = 0;
  int64_t Retrace() const { return retraces.IndexAt(Now()); }
  // Returns once Now() has reached `ns` (at once when it has).
  virtual void SleepUntil(int64_t ns) = 0;
  // Retrace `index` has just begun.
  virtual void RetraceBegan(int64_t index) = 0;
  // Starts a BEEP_HZ tone of BEEP_MILLISECONDS, without waiting for it.
  virtual void StartTone() = 0;
  // Whether a screen is open to present on.
  virtual bool Showing() const = 0;
  // Shows what the view holds now with the pointer over it, composed the
  // backend's own way (ComposeFrame into a frame of colours, or only the
  // rows that changed).
  virtual void Show() = 0;
  // Presents when something visible changed (or forcePresent is set) and
  // this retrace has not presented yet.
  void PresentIfDue();

  const ScreenView* view = nullptr;
  bool forcePresent = false;      // the screen lost what it showed
  InputCore input;
  RetraceClock retraces;
  int64_t presentNs = 0;
};

}  // namespace vtx
