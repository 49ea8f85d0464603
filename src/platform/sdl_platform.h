// The desktop machine: an SDL2 window showing the 640x480 screen at the
// largest 4:3 size the window holds (or a whole scale, when asked for), with the program's own pointer drawn over it; keys turned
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
//   title TEXT          the window's title became TEXT
//   cues FILE|NOTICE    the cues kept in sight in full screen changed
//   framed T L B R      the window manager's frame (top, left, bottom,
//                       right) became known; the window was fitted to it
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core_platform.h"
#include "platform/cue_drawing.h"
#include "platform/picture_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;
struct SDL_Rect;

namespace vtx {

// What pressing a key gives the program before any text SDL makes of it:
// `code` is the KeyCode to deliver (0: nothing; the key's text, if any, is
// its character), `dropText` that text SDL sends for this press is not the
// key's meaning (Ctrl and Alt combinations) and must be ignored.
struct KeyPress {
  int code = 0;
  bool dropText = false;
};
// scancode: SDL_Scancode, keycode: SDL_Keycode, modifiers: SDL_Keymod. The
// rules are the platform core's (platform/key_table.h).
KeyPress TranslateKeyDown(int scancode, int keycode, unsigned modifiers);

// Whether an SDL renderer draws on a graphics processor: it must say it is
// accelerated, and an OpenGL one must not name a software rasteriser in its
// GL_RENDERER string (empty when unknown). flags: SDL_RendererFlags.
bool RendererUsesGpu(std::string_view name, unsigned flags, std::string_view glRenderer);

// The program's icon as PNG bytes, built in from assets/voltarix.png.
extern const uint8_t WINDOW_ICON_PNG[];
extern const size_t WINDOW_ICON_PNG_SIZE;

enum class PresentPath { Renderer, Surface };

// Rows [top, bottom) of the screen that changed, and the columns
// [left, right) that changed in any of them.
struct Band {
  int top, bottom, left, right;
};

// One output pixel of the picture enlarged k times with nearest-neighbour
// and reduced linearly to a fractional size, along one axis: picture pixel
// b weighs weight/256 against picture pixel a (a == b when weight is 0).
struct ReductionTap {
  int16_t a = 0, b = 0;
  uint16_t weight = 0;
};
// The taps of `out` output pixels for `count` picture pixels enlarged k times.
void BuildReductionTaps(int out, int count, int k, std::vector<ReductionTap>& taps);
// n output pixels of one picture row, through the columns' taps.
void ReduceRow(const uint32_t* in, const ReductionTap* columns, int n, uint32_t* out);

class SdlPlatform : public CorePlatform {
 public:
  using Clock = std::chrono::steady_clock;

  SdlPlatform();
  ~SdlPlatform() override;

  // Whether a display can be reached is found when the window opens: 18
  // opens it (the sound opens at the first beep); a failure writes why on standard error and
  // ends the program with status 1 (throws ProgramEnd). 3 closes it.
  void SetDisplayMode(int mode) override;
  void Poll() override;
  // Sleeps in SDL_WaitEventTimeout, so an idle window costs next to nothing.
  int WaitRetracesUnlessInput(int retraces) override;
  void WarpPointer(int nx, int ny) override;
  void ConsoleWrite(std::string_view text) override;
  // The window's title.
  void ShowTitle(std::string_view text) override;
  // Kept in sight in full screen (platform/cue_drawing.h): in a margin, or
  // for CUE_RETRACES after they change (or full screen begins) over the
  // right end of the top bar.
  void ShowCues(std::string_view file, std::string_view notice) override;
  static constexpr int CUE_RETRACES = 240;

  // Before the window opens: a whole scale (0: the largest 4:3 window that
  // fits the usable screen, at any scale, rescaled the same way when the
  // window's size changes) and whether it starts full screen.
  void SetWindowOptions(int wholeScale, bool fullScreen) {
    requestedScale = wholeScale;
    startFullScreen = fullScreen;
  }

  // The display went away: forgets the window and everything on it without
  // telling the server, which is gone.
  void LoseDisplay();

  // For tests.
  bool WindowOpen() const { return window != nullptr; }
  // Where the picture lies in the window now.
  PictureFit Picture() const { return Fit(); }
  bool FullScreen() const;
  bool SoundOpen() const { return audioDevice != 0; }  // false until the first beep
  SDL_Window* Window() const { return window; }
  SDL_Renderer* Renderer() const { return renderer; }  // null on the surface path
  PresentPath Path() const { return path; }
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
  // A position in window coordinates, from an event.
  void MovedToWindow(int wx, int wy);
  // Once the window manager has framed the window: sized and placed again
  // so that the frame, too, lies in the usable part of the display. Tried
  // as the window's events arrive, for a few seconds after the window opens
  // windowed, until the frame is known.
  void FitToFrame();
  // One line on standard error when the whole scale asked for was reduced.
  void ReportScale(int granted);
  void SetIcon();
  // Full screen begun or ended, a cue's moment over.
  void FollowCues(int64_t now);
  // For a present to a w x h window or surface showing the picture at fit:
  // the margin's panel, or the cue over the top bar of `frame`.
  void PrepareCues(int outW, int outH, const PictureFit& fit);
  // Where the picture lies in the window (or its surface), and in any w x h.
  PictureFit Fit() const;
  PictureFit FitIn(int w, int h) const;
  // The bands, reduced to a fractional scale into the surface.
  void ReduceBands(const std::vector<Band>& bands, const PictureFit& fit, int k, SDL_Surface* s,
                   std::vector<SDL_Rect>& rects);
  bool Showing() const override { return window != nullptr; }
  void Show() override;
  // Each sends `frame` to the window; `whole` when what it shows cannot be
  // trusted (new, resized, exposed) or is not known to be `shown`.
  void PresentThroughRenderer(bool whole);
  void PresentThroughSurface(bool whole);
  int64_t Now() const override;
  void SleepUntil(int64_t ns) override;
  void RetraceBegan(int64_t index) override;
  void StartTone() override;
  void Trace(const char* format, ...);
  static void TraceLine(void* self, const char* line);

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* enlarged = nullptr;  // the picture enlarged enlargedScale times
  int enlargedScale = 0;
  PresentPath path = PresentPath::Renderer;
  // The window surface last drawn on and its size: another one (after a
  // resize) has to be drawn whole.
  SDL_Surface* surface = nullptr;
  int surfaceW = 0, surfaceH = 0;
  bool videoInitialised = false;
  WindowPlacement start;   // where the window opened, its frame unknown
  WindowPlacement placed;  // where it went once framed (start until then)
  bool framed = false;
  int64_t frameDeadline = 0;  // Now() after which the frame is no longer awaited
  static constexpr int64_t FRAME_WAIT_NS = 2'000'000'000;
  int reportedScale = 0;   // the reduced scale told on standard error
  int requestedScale = 0;
  std::string title = "Voltarix";
  bool startFullScreen = false;
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);  // to show
  std::vector<uint32_t> shown;   // the frame the window shows
  bool shownKnown = false;       // false: the window may show something else
  std::vector<uint32_t> rowBuffer;  // one scaled row, for surfaces of other formats
  // The reduction to a fractional scale, for a picture of tapsW x tapsH.
  std::vector<ReductionTap> columnTaps, rowTaps;
  int tapsW = 0, tapsH = 0;
  std::vector<uint32_t> upperRow, lowerRow;  // two picture rows reduced across
  int pixelsRenewed = 0;

  bool dropNextText = false;  // the text of the last key press is not its meaning
  uint64_t eventsTaken = 0;   // SDL events handled, to tell a wait that input came

  bool soundTried = false;  // opening the sound was tried (at the first beep)
  unsigned audioDevice = 0;
  int audioRate = 0;
  double phase = 0;             // of the square wave, in cycles
  std::vector<int16_t> tone;    // one beep's samples, reserved when sound opens

  std::FILE* trace = nullptr;

  std::string cueFile, cueNotice;
  int64_t cueUntil = 0;         // retrace when the cue over the top bar goes; 0 none
  bool wasFullScreen = false;
  CueLayout cueLayout;          // of the last present
  std::vector<uint32_t> cuePanel;  // the margin's cues, empty when there is none
  SDL_Texture* cueTexture = nullptr;
  int cueTextureW = 0, cueTextureH = 0;
};

}  // namespace vtx
