// The desktop machine: an SDL2 window showing the 640x480 screen scaled by a
// whole number, with the program's own pointer drawn over it; keys turned
// into KeyCodes; a steady 60 Hz retrace clock; the beep through SDL audio.
// Input is taken in at each retrace, so that the looks of one main-loop pass
// agree; a loop that polls without waiting takes it in at every poll.
//
// The picture reaches the window in one of two ways. With a graphics
// processor, through an SDL renderer that scales a streaming texture. Without
// one (a renderer that rasterises in software, such as Mesa's llvmpipe under
// Xvfb or a remote desktop), through the window surface: the platform scales
// the rows that changed itself and sends only those, which costs a fraction
// of what a software GL pipeline spends redrawing the whole window. The
// environment variable VOLTARIX_PRESENT=renderer|surface forces one.
//
// An optional trace file (environment variable VOLTARIX_TRACE) gets one line
// for each event a test may wait for, flushed at once:
//   present WAY         the window opened, showing pictures through WAY:
//                       renderer or surface
//   frame N version V   a picture was shown (N counts from 1)
//   pointer X Y         the pointer moved (screen pixels)
//   buttons 1|0         what ButtonsHeld reports changed
//   key CODE            the program took a key
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace vtx {

// What pressing a key gives the program before any text SDL makes of it:
// `code` is the KeyCode to deliver (0: nothing; the key's text, if any, is
// its character), `dropText` that text SDL sends for this press is not the
// key's meaning (Ctrl and Alt combinations) and must be ignored.
struct KeyPress {
  int code = 0;
  bool dropText = false;
};
// scancode: SDL_Scancode, keycode: SDL_Keycode, modifiers: SDL_Keymod.
KeyPress TranslateKeyDown(int scancode, int keycode, unsigned modifiers);

// Where the 640x480 screen lies in a window (or surface) of w x h pixels: the
// largest whole scale that fits (at least 1), centred; x and y are negative
// when even scale 1 does not fit.
struct ScreenFit {
  int scale = 1, x = 0, y = 0;
};
ScreenFit FitScreen(int w, int h);

// Whether an SDL renderer draws on a graphics processor: it must say it is
// accelerated, and an OpenGL one must not name a software rasteriser in its
// GL_RENDERER string (empty when unknown). flags: SDL_RendererFlags.
bool RendererUsesGpu(std::string_view name, unsigned flags, std::string_view glRenderer);

enum class PresentPath { Renderer, Surface };

class SdlPlatform : public Platform {
 public:
  using Clock = std::chrono::steady_clock;

  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Always true: a desktop with a display has a pointer. Whether a display
  // can be reached is found when the window opens (SetDisplayMode 18).
  bool PointerPresent() override { return true; }
  // 18 opens the window (and the sound); a failure writes why on standard
  // error and ends the program with status 1 (throws ProgramEnd). 3 closes it.
  void SetDisplayMode(int mode) override;
  void AttachView(const ScreenView* v) override { view = v; }
  void Poll() override;
  int PointerX() override { return x; }
  int PointerY() override { return y; }
  bool ButtonsHeld() override;
  void WarpPointer(int nx, int ny) override;
  int TakeKey() override;
  void WaitRetrace() override;
  void Beep() override;
  void ConsoleWrite(std::string_view text) override;

  // Before the window opens: a whole scale (0: the largest that fits the
  // usable screen) and whether it starts full screen.
  void SetWindowOptions(int wholeScale, bool fullScreen) {
    requestedScale = wholeScale;
    startFullScreen = fullScreen;
  }

  // For tests.
  bool WindowOpen() const { return window != nullptr; }
  int Scale() const { return scale; }
  bool FullScreen() const;
  bool SoundOpen() const { return audioDevice != 0; }
  SDL_Window* Window() const { return window; }
  SDL_Renderer* Renderer() const { return renderer; }  // null on the surface path
  PresentPath Path() const { return path; }
  uint32_t FramesShown() const { return frames; }
  // Screen pixels (of the 640x480) that the last present sent to the window
  // again; the others kept what they showed.
  int PixelsRenewed() const { return pixelsRenewed; }

 private:
  void OpenWindow();
  void CreateTheWindow();
  // Sets up the window surface; false when the display has none to give.
  bool OpenSurface();
  void CloseWindow();
  void OpenSound();
  // Handles the events that have arrived, waiting up to the given time for
  // the first one.
  void TakeEvents(int waitMilliseconds);
  void HandleEvent(const SDL_Event& e);
  void KeyDown(const SDL_Event& e);
  void KeyUp(const SDL_Event& e);
  void MouseButton(const SDL_Event& e, bool down);
  void MovedTo(int nx, int ny);
  // A position in window coordinates, from an event.
  void MovedToWindow(int wx, int wy);
  void QueueKey(int code);
  void NotePress();
  // Presents when something visible changed and this retrace has not
  // presented yet.
  void PresentIfDue();
  void Present();
  // Each sends `pixels` to the window; `whole` when what it shows cannot be
  // trusted (new, resized, exposed) or is not known to be `shown`.
  void PresentThroughRenderer(bool whole);
  void PresentThroughSurface(bool whole);
  int64_t RetraceIndex(Clock::time_point t) const;
  Clock::time_point RetraceStart(int64_t index) const;
  void Trace(const char* format, ...);

  const ScreenView* view = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  PresentPath path = PresentPath::Renderer;
  // The window surface last drawn on and its size: another one (after a
  // resize) has to be drawn whole.
  SDL_Surface* surface = nullptr;
  int surfaceW = 0, surfaceH = 0;
  bool videoInitialised = false;
  int scale = 1;
  int requestedScale = 0;
  bool startFullScreen = false;
  std::vector<uint32_t> pixels;  // the composed frame, 640x480 0xRRGGBB
  std::vector<uint32_t> shown;   // the frame the window shows
  bool shownKnown = false;       // false: the window may show something else
  std::vector<uint32_t> rowBuffer;  // one scaled row, for surfaces of other formats
  int pixelsRenewed = 0;

  // What was presented last, so an unchanged picture is not shown again.
  bool presentedOnce = false;
  uint32_t presentedVersion = 0;
  int presentedX = -1, presentedY = -1;
  int64_t presentedRetrace = -1;
  bool forcePresent = false;  // exposed, resized, switched to full screen
  uint32_t frames = 0;

  int x = 0, y = 0;
  bool leftDown = false, rightDown = false, leftShift = false, rightShift = false;
  bool pressPending = false;      // a press not yet reported by ButtonsHeld
  int64_t pressVisibleUntil = -1; // a reported press stays visible in this retrace
  bool lastButtons = false;       // last ButtonsHeld result, for the trace
  bool dropNextText = false;      // the text of the last key press is not its meaning
  // Polls since the last retrace; past QUIET_POLLS the caller is a loop that
  // polls without waiting, and Poll takes events in itself.
  static constexpr int QUIET_POLLS = 16;
  int pollsSinceRetrace = 0;

  static constexpr int KEY_QUEUE = 64;
  int keys[KEY_QUEUE] = {};
  int keyHead = 0, keyCount = 0;

  Clock::time_point epoch;

  unsigned audioDevice = 0;
  int audioRate = 0;
  double phase = 0;             // of the square wave, in cycles
  std::vector<int16_t> tone;    // one beep's samples, reserved when sound opens

  std::FILE* trace = nullptr;
};

}  // namespace vtx
