#include "platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "platform/cp437.h"
#include "platform/cue_drawing.h"
#include "platform/key_table.h"
#include "platform/png_writer.h"
#include "platform/services.h"

namespace vtx {

namespace {

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;
constexpr auto BEEP_LENGTH = std::chrono::milliseconds(BEEP_MILLISECONDS);

// SDL's scancodes are the USB HID usages that the key table is written in.
static_assert(SDL_SCANCODE_A == hid::A && SDL_SCANCODE_Z == hid::Z && SDL_SCANCODE_1 == hid::DIGIT_1 &&
              SDL_SCANCODE_0 == hid::DIGIT_0 && SDL_SCANCODE_RETURN == hid::ENTER &&
              SDL_SCANCODE_F1 == hid::F1 && SDL_SCANCODE_F12 == hid::F12 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_KP_ENTER == hid::KP_ENTER && SDL_SCANCODE_KP_PERIOD == hid::KP_PERIOD &&
              SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_KP_00 == hid::KP_00 &&
              SDL_SCANCODE_KP_HEXADECIMAL == hid::KP_HEXADECIMAL && SDL_SCANCODE_LCTRL == hid::LEFT_CTRL &&
              SDL_SCANCODE_RGUI == hid::RIGHT_GUI && SDL_SCANCODE_MODE == hid::MODE);

unsigned KeyModifiers(unsigned sdl) {
  unsigned mods = 0;
  if (sdl & KMOD_SHIFT) mods |= KEYMOD_SHIFT;
  if (sdl & KMOD_CTRL) mods |= KEYMOD_CTRL;
  if (sdl & KMOD_LALT) mods |= KEYMOD_ALT;
  if (sdl & KMOD_RALT) mods |= KEYMOD_ALT_GR;
  if (sdl & KMOD_NUM) mods |= KEYMOD_NUM_LOCK;
  return mods;
}

}  // namespace

KeyPress TranslateKeyDown(int scancode, int keycode, unsigned modifiers) {
  if (IsModifierOrLock(scancode)) return {};
  const bool characterKey = (keycode & SDLK_SCANCODE_MASK) == 0 && keycode >= 32 && keycode != 127;
  const unsigned mods = KeyModifiers(modifiers);
  if (int code = CommandKeyCode(scancode, characterKey ? static_cast<char32_t>(keycode) : 0, mods))
    return {code, true};
  if (characterKey || IsKeypadCharacter(scancode, mods & KEYMOD_NUM_LOCK)) return {};  // its text follows
  return {OtherKeyCode(scancode), true};
}

bool RendererUsesGpu(std::string_view name, unsigned flags, std::string_view glRenderer) {
  if (!(flags & SDL_RENDERER_ACCELERATED) || name == "software") return false;
  std::string gl(glRenderer);
  for (char& c : gl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The rasterisers that run on the processor: Mesa's (llvmpipe, softpipe,
  // the old swrast and OpenSWR), Vulkan's lavapipe under zink, Google's
  // SwiftShader, and the fallbacks of Windows and macOS.
  static const char* const SOFTWARE[] = {"llvmpipe",          "softpipe",    "swrast",
                                         "software rasterizer", "lavapipe", "swiftshader",
                                         "gdi generic",       "software renderer"};
  for (const char* soft : SOFTWARE)
    if (gl.find(soft) != std::string::npos) return false;
  if (gl.rfind("swr", 0) == 0) return false;
  // An accelerated renderer whose GL string is unknown, or that is not
  // OpenGL at all (Direct3D, Metal), is taken at its word.
  return true;
}

namespace {

// The GL_RENDERER string of the current OpenGL context, empty without one.
std::string CurrentGlRenderer() {
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  const GLubyte* text = getString(GL_RENDERER);
  return text ? reinterpret_cast<const char*>(text) : "";
}

bool DrawsOnGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  // SDL's OpenGL renderers make their context current when they are made.
  std::string gl = std::strncmp(info.name, "opengl", 6) == 0 ? CurrentGlRenderer() : "";
  return RendererUsesGpu(info.name, info.flags, gl);
}

// Whether a graphics processor may draw here at all. Linux gives each one a
// render node (/dev/dri/renderD128 ...); without any, a GL renderer can only
// rasterise in software, and making one just to learn that would load Mesa
// for good (some 70 MB resident). Elsewhere only a renderer can tell.
bool GraphicsProcessorMayDraw() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// The way VOLTARIX_PRESENT asks for, if any.
std::optional<PresentPath> RequestedPath() {
  const char* want = std::getenv("VOLTARIX_PRESENT");
  if (!want || !*want) return std::nullopt;
  if (std::strcmp(want, "renderer") == 0) return PresentPath::Renderer;
  if (std::strcmp(want, "surface") == 0) return PresentPath::Surface;
  std::fprintf(stderr, "voltarix: VOLTARIX_PRESENT is \"renderer\" or \"surface\", not \"%s\"; ignored\n", want);
  return std::nullopt;
}

// The runs of consecutive rows where `now` differs from `before`.
void ChangedBands(const uint32_t* now, const uint32_t* before, std::vector<Band>& bands) {
  bands.clear();
  for (int y = 0; y < H; ++y) {
    const uint32_t* a = now + y * W;
    const uint32_t* b = before + y * W;
    if (std::memcmp(a, b, W * sizeof(uint32_t)) == 0) continue;
    int left = 0, right = W;
    while (a[left] == b[left]) ++left;
    while (a[right - 1] == b[right - 1]) --right;
    if (!bands.empty() && bands.back().bottom == y) {
      Band& band = bands.back();
      band.bottom = y + 1;
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
    } else {
      bands.push_back({y, y + 1, left, right});
    }
  }
}

// The first and one past the last row where `now` differs from `before`
// (equal when none does).
std::pair<int, int> ChangedRows(const uint32_t* now, const uint32_t* before) {
  auto same = [&](int y) { return std::memcmp(now + y * W, before + y * W, W * sizeof(uint32_t)) == 0; };
  int top = 0, bottom = H;
  while (top < H && same(top)) ++top;
  if (top == H) return {0, 0};
  while (same(bottom - 1)) --bottom;
  return {top, bottom};
}

// n window pixels of a row scaled k times, starting `phase` window pixels
// into the screen pixel in[0].
void ScaleRow(const uint32_t* in, int k, int phase, uint32_t* out, int n) {
  if (k == 1) {
    std::memcpy(out, in, n * sizeof(uint32_t));
    return;
  }
  if (phase > 0) {  // the rest of a pixel cut at the left
    const int run = std::min(k - phase, n);
    std::fill_n(out, run, *in++);
    out += run;
    n -= run;
  }
  if (k == 2) {
    // The usual scale, in a form the compiler turns into vector code.
    const int pairs = n / 2;
    for (int i = 0; i < pairs; ++i) {
      out[2 * i] = in[i];
      out[2 * i + 1] = in[i];
    }
    if (n & 1) out[n - 1] = in[pairs];
    return;
  }
  for (; n >= k; n -= k, out += k) std::fill_n(out, k, *in++);
  if (n > 0) std::fill_n(out, n, *in);  // a pixel cut at the right
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// 0xRRGGBB values p and q mixed: q weighs w/256.
inline uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = ((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w + 0x800080u) >> 8;
  const uint32_t g = ((p & 0xFF00u) * v + (q & 0xFF00u) * w + 0x8000u) >> 8;
  return (rb & 0xFF00FFu) | (g & 0xFF00u);
}

}  // namespace

void BuildReductionTaps(int out, int count, int k, std::vector<ReductionTap>& taps) {
  // Output pixel o's centre lies at u = (o + 1/2) * k * count / out - 1/2 in
  // the enlarged picture, between its pixels floor(u) and floor(u) + 1, as
  // linear filtering samples it; each of those is picture pixel i / k.
  const int64_t enlarged = int64_t{k} * count, d = 2 * int64_t{out};
  taps.resize(out);
  for (int o = 0; o < out; ++o) {
    const int64_t n = (2 * int64_t{o} + 1) * enlarged - out;
    int64_t i0 = FloorDiv(n, d);
    int64_t weight = ((n - i0 * d) * 256 + d / 2) / d;
    if (i0 < 0) i0 = 0, weight = 0;
    const int64_t i1 = std::min(i0 + 1, enlarged - 1);
    ReductionTap& t = taps[o];
    t.a = static_cast<int16_t>(i0 / k);
    t.b = static_cast<int16_t>(i1 / k);
    t.weight = static_cast<uint16_t>(t.a == t.b ? 0 : weight);
    if (t.weight == 256) t.a = t.b, t.weight = 0;
    if (t.weight == 0) t.b = t.a;
  }
}

void ReduceRow(const uint32_t* in, const ReductionTap* columns, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    const ReductionTap& c = columns[i];
    out[i] = c.weight ? Mix(in[c.a], in[c.b], c.weight) : in[c.a];
  }
}

void MixRows(const uint32_t* top, const uint32_t* bottom, uint32_t weight, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = Mix(top[i], bottom[i], weight);
}

namespace {
// The display going away (the X server ended, an ssh -X link dropped) is a
// termination like SIGTERM: the circuit goes to the backup and the program
// ends with the backup's status. Xlib reports a lost connection to its I/O
// error handler and ends the process as soon as that handler returns, so
// the work is done inside the handler, and the handler ends the process
// itself. The platform cannot reach the X server any more: it lets go of
// its window without a word to the server first.
SdlPlatform* displayOwner = nullptr;

int OnLostDisplay(void*) {
  if (displayOwner) displayOwner->LoseDisplay();
  const int status = TerminateForLostDisplay();
  if (status == 1) std::fputs("voltarix: the display went away\n", stderr);
  std::fflush(nullptr);
  _exit(status);
}

// Xlib's own handler setter, from the library SDL has already loaded (SDL
// loads it at run time, so the program does not link it).
void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnLostDisplay);
  dlclose(xlib);  // SDL keeps it loaded
}
}  // namespace

void SdlPlatform::LoseDisplay() {
  // Only forgotten: every call to SDL about them would reach for the server.
  window = nullptr;
  renderer = nullptr;
  texture = nullptr;
  enlarged = nullptr;
  surface = nullptr;
  videoInitialised = false;
}

SdlPlatform::SdlPlatform() {
  retraces.epochNs = Now();
  input.SetTrace(TraceLine, this);
  if (const char* path = std::getenv("VOLTARIX_TRACE"); path && *path) {
    trace = std::fopen(path, "w");
    if (!trace) std::fprintf(stderr, "voltarix: cannot write the trace file %s\n", path);
  }
  // The program installs its own termination handlers; SDL's would turn a
  // signal into a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Voltarix");
  // A window, not a game: let the compositor keep working.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

SdlPlatform::~SdlPlatform() {
  if (displayOwner == this) displayOwner = nullptr;
  CloseWindow();
  if (audioDevice) SDL_CloseAudioDevice(audioDevice);
  if (audioDevice || SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  if (trace) std::fclose(trace);
}

int64_t SdlPlatform::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void SdlPlatform::TraceLine(void* self, const char* line) { static_cast<SdlPlatform*>(self)->Trace("%s", line); }

void SdlPlatform::Trace(const char* format, ...) {
  if (!trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(trace, format, args);
  va_end(args);
  std::fputc('\n', trace);
  std::fflush(trace);
}

void SdlPlatform::SetDisplayMode(int mode) {
  if (mode == 18) {
    if (!window) OpenWindow();
  } else {
    CloseWindow();
  }
}

namespace {
// The part of display `index` that windows may use, or all of it when the
// system does not tell.
DesktopRect UsableArea(int index) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(index, &r) != 0 && SDL_GetDisplayBounds(index, &r) != 0)
    r = SDL_Rect{0, 0, W, H};
  return DesktopRect{r.x, r.y, r.w, r.h};
}

[[noreturn]] void FailToOpen(const char* what) {
  std::fprintf(stderr, "voltarix: cannot open a window (%s): %s\n", what, SDL_GetError());
  std::fprintf(stderr, "voltarix: it needs a graphical display; is DISPLAY or WAYLAND_DISPLAY set?\n");
  throw ProgramEnd{1};
}
}  // namespace

void SdlPlatform::OpenWindow() {
  if (!videoInitialised) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailToOpen("no display");
    videoInitialised = true;
    displayOwner = this;
    WatchForLostDisplay();
  }
  // A whole scale when asked for (reduced when it does not fit); otherwise
  // the largest 4:3 window that fits the usable part of the display (what
  // panels and docks leave), at any scale, placed inside it. The frame the
  // window manager adds is known only once the window is shown: it is taken
  // off then (FitToFrame).
  start = PlaceWindow(UsableArea(0), FrameBorders{}, requestedScale);
  CreateTheWindow();

  // A renderer is worth having only where a graphics processor draws for it.
  // Where none does, every frame would go through a software rasteriser
  // (llvmpipe spends a core's worth of threads redrawing the whole window),
  // or through SDL's software renderer, which stretches the whole picture on
  // each frame; scaling only the rows that changed into the window surface
  // and sending just those is far cheaper. Whether a GPU does the drawing is
  // known only once a renderer exists, so one is made and asked (its flags,
  // and for OpenGL the GL_RENDERER string), unless the machine has no
  // graphics processor at all.
  const std::optional<PresentPath> requested = RequestedPath();
  path = PresentPath::Renderer;
  if (requested == PresentPath::Renderer || (!requested && GraphicsProcessorMayDraw())) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && !requested && !DrawsOnGpu(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (!renderer && requested == PresentPath::Renderer)
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    if (OpenSurface()) {
      path = PresentPath::Surface;
    } else {
      // Some displays (SDL's Wayland driver) have no window surface of their
      // own: any renderer is better than none.
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (path == PresentPath::Renderer) {
    if (!renderer) FailToOpen("renderer");
    // The picture is placed by the platform (Fit), not by a logical size,
    // so that pointer positions map back the same way at every scale.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, W, H);
    if (!texture) FailToOpen("texture");
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  frame.assign(static_cast<size_t>(W) * H, 0);
  shown.assign(static_cast<size_t>(W) * H, 0);
  shownKnown = false;
  SDL_ShowWindow(window);
  // A window manager tells the frame as it maps the window; what it sent
  // comes in with the events.
  framed = false;
  frameDeadline = Now() + FRAME_WAIT_NS;
  SDL_PumpEvents();
  FitToFrame();
  ReportScale(placed.scale);
  Trace("present %s", path == PresentPath::Surface ? "surface" : "renderer");
  // The program draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  input.ForgetPresented();
  forcePresent = true;
  // The sound opens at the first beep: finding the audio device can take a
  // tenth of a second, which the first frame does not wait for, and a
  // program that never beeps never runs the sound's thread.
}

void SdlPlatform::CreateTheWindow() {
  // Hidden until the way of presenting is settled, which may take a new one.
  const Uint32 fullScreen = startFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window = SDL_CreateWindow("Voltarix", start.inside.x, start.inside.y, start.inside.w, start.inside.h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | fullScreen);
  if (!window) FailToOpen("window");
  SDL_SetWindowMinimumSize(window, W, H);
  SDL_SetWindowTitle(window, title.c_str());
  SetIcon();
}

void SdlPlatform::FitToFrame() {
  placed = start;
  if (framed || !window || FullScreen() || Now() > frameDeadline) return;
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      frame.top + frame.left + frame.bottom + frame.right == 0)
    return;  // not framed (yet)
  framed = true;
  placed = PlaceWindow(UsableArea(SDL_GetWindowDisplayIndex(window)), frame, requestedScale);
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  if (w != placed.inside.w || h != placed.inside.h) SDL_SetWindowSize(window, placed.inside.w, placed.inside.h);
  SDL_SetWindowPosition(window, placed.inside.x, placed.inside.y);
  Trace("framed %d %d %d %d", frame.top, frame.left, frame.bottom, frame.right);
  ReportScale(placed.scale);
}

void SdlPlatform::ReportScale(int granted) {
  if (requestedScale <= 0 || granted >= requestedScale || granted == reportedScale) return;
  reportedScale = granted;
  std::fprintf(stderr, "voltarix: --scale=%d does not fit the screen; the window opens at scale %d\n",
               requestedScale, granted);
}

bool SdlPlatform::OpenSurface() {
  // An OpenGL renderer that was tried and let go left an OpenGL window
  // behind; a plain one is what a window surface is made for.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
    SDL_DestroyWindow(window);
    window = nullptr;
    CreateTheWindow();
  }
  // Left alone, SDL would make the window surface out of a renderer's
  // texture: the software rasteriser again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  surface = nullptr;
  surfaceW = surfaceH = 0;
  return SDL_GetWindowSurface(window) != nullptr;
}

void SdlPlatform::CloseWindow() {
  if (cueTexture) SDL_DestroyTexture(cueTexture);
  cueTexture = nullptr;
  cueTextureW = cueTextureH = 0;
  if (enlarged) SDL_DestroyTexture(enlarged);
  enlarged = nullptr;
  enlargedScale = 0;
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);  // with its surface
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  surface = nullptr;
}

namespace {
// Sends standard error to /dev/null while it lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved = -1;
};
}  // namespace

void SdlPlatform::OpenSound() {
  if (soundTried) return;
  soundTried = true;
  // A machine without sound is normal here (beeps become silent waits), but
  // ALSA tells of a missing card on standard error at length.
  QuietStandardError quiet;
  // On its own, so that a machine without sound still gets its window.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // samples are queued
  audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audioDevice == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audioRate = have.freq;
  tone.assign(static_cast<size_t>(audioRate) * BEEP_LENGTH.count() / 1000, 0);
  SDL_PauseAudioDevice(audioDevice, 0);
}

bool SdlPlatform::FullScreen() const {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPlatform::Poll() {
  if (!window) {
    // Nothing to wait for; still never let a polling loop spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  // A main-loop pass looks at the pointer, the buttons and the keys a few
  // times between two retraces. Events are taken in at the retrace, so every
  // look of one pass sees the same input: a press cannot slip in between the
  // menu bar's look and the gesture's look of the same pass. Only a loop that
  // keeps polling without waiting for a retrace takes events in here. It
  // waits for one until the next retrace at most: an event wakes it at once,
  // so nothing is slower to react, and an open menu or window that nobody
  // touches wakes about 60 times a second instead of a thousand.
  if (input.PollIsQuiet()) return;
  const int64_t now = Now();
  const int64_t untilRetrace = (retraces.StartOf(retraces.IndexAt(now) + 1) - now) / 1000000;
  TakeEvents(std::max<int>(1, static_cast<int>(untilRetrace)));
  PresentIfDue();
}

void SdlPlatform::TakeEvents(int waitMilliseconds) {
  SDL_Event e;
  if (waitMilliseconds > 0 ? SDL_WaitEventTimeout(&e, waitMilliseconds) : SDL_PollEvent(&e)) {
    HandleEvent(e);
    while (SDL_PollEvent(&e)) HandleEvent(e);
  }
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  ++eventsTaken;
  switch (e.type) {
    case SDL_QUIT:
      // Closed by the window manager: the program's own exit, with its question.
      input.QueueKey(KEY_ESC);
      break;
    case SDL_WINDOWEVENT:
      if (!framed) FitToFrame();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          forcePresent = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A release outside the window would never arrive.
          input.MouseLost();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (!renderer) break;
      if (cueTexture) SDL_DestroyTexture(cueTexture);
      cueTexture = nullptr;
      cueTextureW = cueTextureH = 0;
      if (enlarged) SDL_DestroyTexture(enlarged);
      enlarged = nullptr;
      enlargedScale = 0;
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, W, H);
      if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      forcePresent = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      forcePresent = true;
      break;
    case SDL_KEYDOWN:
      KeyDown(e);
      break;
    case SDL_KEYUP:
      KeyUp(e);
      break;
    case SDL_TEXTINPUT:
      if (dropNextText) {
        dropNextText = false;
        break;
      }
      for (char c : Utf8ToCp437(e.text.text)) input.QueueKey(static_cast<unsigned char>(c));
      break;
    case SDL_MOUSEMOTION:
      MovedToWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovedToWindow(e.button.x, e.button.y);
      MouseButton(e, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    default:
      break;
  }
}

void SdlPlatform::KeyDown(const SDL_Event& e) {
  const SDL_Keysym& k = e.key.keysym;
  dropNextText = false;
  if (k.scancode == SDL_SCANCODE_LSHIFT || k.scancode == SDL_SCANCODE_RSHIFT) {
    input.ShiftKey(k.scancode == SDL_SCANCODE_RSHIFT, true, e.key.repeat);
    return;
  }
  if (TogglesFullScreen(k.scancode, KeyModifiers(k.mod))) {
    // Alt+Enter belongs to the window, never to the program.
    dropNextText = true;
    if (!e.key.repeat && window) {
      const bool leaving = FullScreen();
      SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      // A window that started full screen meets its frame only now.
      if (leaving && !framed) frameDeadline = Now() + FRAME_WAIT_NS;
      forcePresent = true;
    }
    return;
  }
  KeyPress press = TranslateKeyDown(k.scancode, k.sym, k.mod);
  dropNextText = press.dropText;
  if (press.code != 0) input.QueueKey(press.code);
}

void SdlPlatform::KeyUp(const SDL_Event& e) {
  if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT) input.ShiftKey(false, false, false);
  if (e.key.keysym.scancode == SDL_SCANCODE_RSHIFT) input.ShiftKey(true, false, false);
}

void SdlPlatform::MouseButton(const SDL_Event& e, bool down) {
  // A third button means nothing to the program.
  if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
    input.MouseButton(e.button.button == SDL_BUTTON_RIGHT, down);
}

PictureFit SdlPlatform::FitIn(int w, int h) const {
  return requestedScale > 0 ? FitWholeScale(w, h) : FitAnyScale(w, h);
}

PictureFit SdlPlatform::Fit() const {
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  return FitIn(w, h);
}

void SdlPlatform::MovedToWindow(int wx, int wy) {
  if (!window) {
    input.MovedTo(wx, wy);
    return;
  }
  const PictureFit fit = Fit();
  input.MovedTo(PictureX(fit, wx), PictureY(fit, wy));
}

void SdlPlatform::WarpPointer(int nx, int ny) {
  input.MovedTo(nx, ny);
  // Only a pointer that is inside the window is taken along: the user's
  // pointer elsewhere on the desktop is not the program's to move.
  if (!window || SDL_GetMouseFocus() != window) return;
  // Movements still queued from before the warp would undo it.
  SDL_FlushEvent(SDL_MOUSEMOTION);
  // To the middle of the pointer's square of window pixels.
  const int x = input.X(), y = input.Y();
  const PictureFit fit = Fit();
  SDL_WarpMouseInWindow(window, WindowX(fit, x), WindowY(fit, y));
}

void SdlPlatform::SleepUntil(int64_t ns) {
  const int64_t wait = ns - Now();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

int SdlPlatform::WaitRetracesUnlessInput(int n) {
  const int64_t start = Retrace();
  const uint64_t before = eventsTaken;
  WaitRetrace();  // the first as ever: takes the events in and presents what the pass drew
  if (!window || n <= 1 || eventsTaken != before) return 1;
  // Asleep until the last retrace begins or an event comes, whichever is
  // first; the event's retrace then begins as ever. The cue shown over the
  // top bar in full screen goes on time.
  int64_t last = start + n;
  if (cueUntil > start + 1 && FullScreen()) last = std::min(last, cueUntil);
  const int64_t deadline = retraces.StartOf(last);
  bool woken = false;
  for (int64_t wait = deadline - Now(); wait > 0 && !woken; wait = deadline - Now()) {
    SDL_Event e;
    // Whole milliseconds, rounded down: the rest is slept below.
    const int ms = static_cast<int>(std::min<int64_t>(wait / 1000000, 1000));
    if (ms == 0) break;
    if (SDL_WaitEventTimeout(&e, ms)) {
      HandleEvent(e);
      while (SDL_PollEvent(&e)) HandleEvent(e);
      woken = true;
    }
  }
  if (woken) {
    WaitRetrace();
  } else {
    SleepUntil(deadline);
    input.RetracePassed();
    RetraceBegan(Retrace());
  }
  return static_cast<int>(std::clamp<int64_t>(Retrace() - start, 1, n));
}

void SdlPlatform::RetraceBegan(int64_t index) {
  if (!window) return;
  TakeEvents(0);
  FollowCues(index);
  PresentIfDue();
}

void SdlPlatform::FollowCues(int64_t now) {
  const bool full = FullScreen();
  if (full != wasFullScreen) {
    // Where the title is no longer seen, the cues show at once.
    wasFullScreen = full;
    cueUntil = full ? now + CUE_RETRACES : 0;
    forcePresent = true;
  } else if (cueUntil != 0 && now >= cueUntil) {
    cueUntil = 0;
    if (full) forcePresent = true;
  }
}

void SdlPlatform::ShowCues(std::string_view file, std::string_view notice) {
  if (file == cueFile && notice == cueNotice) return;
  cueFile = file;
  cueNotice = notice;
  cueUntil = Retrace() + CUE_RETRACES;
  if (FullScreen()) forcePresent = true;
  Trace("cues %s|%s", cueFile.c_str(), cueNotice.c_str());
}

void SdlPlatform::PrepareCues(int outW, int outH, const PictureFit& fit) {
  cueLayout = CueLayout{};
  cuePanel.clear();
  if (!FullScreen()) return;
  cueLayout = LayOutCues(fit, outW, outH);
  if (cueLayout.inMargin)
    DrawCuePanel(cueLayout, cueFile, cueNotice, *view, cuePanel);
  else if (cueUntil != 0)
    DrawCueOverTopBar(cueFile, cueNotice, *view, frame.data());
}

void SdlPlatform::Show() {
  ComposeFrame(*view, input.X(), input.Y(), frame.data());
  const bool whole = forcePresent || !input.PresentedOnce() || !shownKnown;
  // Until a present succeeds, the window is not known to show anything.
  shownKnown = false;
  if (path == PresentPath::Surface)
    PresentThroughSurface(whole);
  else
    PresentThroughRenderer(whole);
  if (shownKnown) std::swap(frame, shown);
  input.Presented(*view);
  forcePresent = false;
  input.FrameShown();
}

void SdlPlatform::PresentThroughRenderer(bool whole) {
  // The texture keeps what it was given, so only the rows that changed go
  // up again; the renderer still draws the whole window, as its back buffer
  // holds nothing certain after a present.
  int outW, outH;
  if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) return;
  const PictureFit fit = FitIn(outW, outH);
  PrepareCues(outW, outH, fit);
  auto [top, bottom] = whole ? std::pair<int, int>{0, H} : ChangedRows(frame.data(), shown.data());
  pixelsRenewed = (bottom - top) * W;
  if (bottom > top) {
    const SDL_Rect rows{0, top, W, bottom - top};
    if (SDL_UpdateTexture(texture, &rows, frame.data() + static_cast<size_t>(top) * W,
                          W * static_cast<int>(sizeof(uint32_t))) != 0)
      return;
  }
  const int k = WholeScaleAtOrAbove(fit);
  SDL_Texture* source = texture;
  // At a fractional scale: enlarged k times with nearest-neighbour into a
  // texture of its own, which is then reduced linearly to the rectangle.
  if (fit.w != k * W || fit.h != k * H) {
    if (k != enlargedScale) {
      if (enlarged) SDL_DestroyTexture(enlarged);
      enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, k * W, k * H);
      enlargedScale = enlarged ? k : 0;
      if (enlarged) SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
    }
    if (enlarged && SDL_SetRenderTarget(renderer, enlarged) == 0) {
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      source = enlarged;
    }
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect to{fit.x, fit.y, fit.w, fit.h};
  SDL_RenderCopy(renderer, source, nullptr, &to);
  if (!cuePanel.empty()) {
    const DesktopRect& p = cueLayout.panel;
    if (!cueTexture || cueTextureW != p.w || cueTextureH != p.h) {
      if (cueTexture) SDL_DestroyTexture(cueTexture);
      cueTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
      cueTextureW = cueTexture ? p.w : 0;
      cueTextureH = cueTexture ? p.h : 0;
    }
    const SDL_Rect panel{p.x, p.y, p.w, p.h};
    if (cueTexture && SDL_UpdateTexture(cueTexture, nullptr, cuePanel.data(), p.w * 4) == 0)
      SDL_RenderCopy(renderer, cueTexture, nullptr, &panel);
  }
  SDL_RenderPresent(renderer);
  shownKnown = true;
}

void SdlPlatform::PresentThroughSurface(bool whole) {
  pixelsRenewed = 0;
  // SDL makes a new surface when the window's size changes.
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return;
  if (s != surface || s->w != surfaceW || s->h != surfaceH) {
    surface = s;
    surfaceW = s->w;
    surfaceH = s->h;
    whole = true;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const PictureFit fit = FitIn(s->w, s->h);
  PrepareCues(s->w, s->h, fit);
  const int k = WholeScaleAtOrAbove(fit);
  const int bytes = s->format->BytesPerPixel;
  // The window systems' usual format is the composed frame's own
  // (0x00RRGGBB); any other is converted a row at a time.
  const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888;
  std::vector<Band> bands;
  if (whole) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    // The margin keeps the cues until the next whole present (every change
    // of them makes one).
    if (!cuePanel.empty()) {
      const DesktopRect& p = cueLayout.panel;
      const int w = std::min(p.w, s->w - p.x), h = std::min(p.h, s->h - p.y);
      if (w > 0 && h > 0)
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, cuePanel.data(), p.w * 4, s->format->format,
                          static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(p.y) * s->pitch +
                              static_cast<size_t>(p.x) * s->format->BytesPerPixel,
                          s->pitch);
    }
    bands.assign(1, Band{0, H, 0, W});
  } else {
    ChangedBands(frame.data(), shown.data(), bands);
  }
  std::vector<SDL_Rect> rects;
  rects.reserve(bands.size());
  auto* base = static_cast<uint8_t*>(s->pixels);
  if (fit.w != k * W || fit.h != k * H) {
    ReduceBands(bands, fit, k, s, rects);
    bands.clear();
  }
  for (const Band& band : bands) {
    pixelsRenewed += (band.bottom - band.top) * (band.right - band.left);
    // The band's window pixels, within the surface.
    const int left = std::max(0, fit.x + band.left * k), right = std::min(s->w, fit.x + band.right * k);
    const int top = std::max(0, fit.y + band.top * k), bottom = std::min(s->h, fit.y + band.bottom * k);
    if (left >= right || top >= bottom) continue;
    const int n = right - left;
    if (!direct) rowBuffer.resize(n);
    for (int wy = top; wy < bottom;) {
      const int sy = (wy - fit.y) / k;
      const int end = std::min(bottom, fit.y + (sy + 1) * k);  // this row's last window line, + 1
      uint8_t* line = base + static_cast<size_t>(wy) * s->pitch + static_cast<size_t>(left) * bytes;
      uint32_t* out = direct ? reinterpret_cast<uint32_t*>(line) : rowBuffer.data();
      const uint32_t* in = frame.data() + sy * W;
      ScaleRow(in + (left - fit.x) / k, k, (left - fit.x) % k, out, n);
      if (!direct)
        SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB888, rowBuffer.data(), n * static_cast<int>(sizeof(uint32_t)),
                          s->format->format, line, s->pitch);
      for (int copy = wy + 1; copy < end; ++copy)
        std::memcpy(line + static_cast<size_t>(copy - wy) * s->pitch, line, static_cast<size_t>(n) * bytes);
      wy = end;
    }
    rects.push_back(SDL_Rect{left, top, n, bottom - top});
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  int sent = 0;
  if (whole)
    sent = SDL_UpdateWindowSurface(window);
  else if (!rects.empty())
    sent = SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  shownKnown = sent == 0;
}

void SdlPlatform::ReduceBands(const std::vector<Band>& bands, const PictureFit& fit, int k, SDL_Surface* s,
                              std::vector<SDL_Rect>& rects) {
  if (fit.w != tapsW || fit.h != tapsH) {
    BuildReductionTaps(fit.w, W, k, columnTaps);
    BuildReductionTaps(fit.h, H, k, rowTaps);
    tapsW = fit.w;
    tapsH = fit.h;
  }
  const int bytes = s->format->BytesPerPixel;
  const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888;
  auto* base = static_cast<uint8_t*>(s->pixels);
  // The output pixels a band of picture pixels reaches: those with a tap in it.
  auto reach = [](const std::vector<ReductionTap>& taps, int from, int to) {
    auto first = std::partition_point(taps.begin(), taps.end(), [&](const ReductionTap& t) { return t.b < from; });
    auto last = std::partition_point(first, taps.end(), [&](const ReductionTap& t) { return t.a < to; });
    return std::pair<int, int>(static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin()));
  };
  for (const Band& band : bands) {
    pixelsRenewed += (band.bottom - band.top) * (band.right - band.left);
    auto [ox0, ox1] = reach(columnTaps, band.left, band.right);
    auto [oy0, oy1] = reach(rowTaps, band.top, band.bottom);
    // Within the surface.
    ox0 = std::max(ox0, -fit.x);
    ox1 = std::min(ox1, s->w - fit.x);
    oy0 = std::max(oy0, -fit.y);
    oy1 = std::min(oy1, s->h - fit.y);
    if (ox0 >= ox1 || oy0 >= oy1) continue;
    const int n = ox1 - ox0;
    upperRow.resize(n);
    lowerRow.resize(n);
    rowBuffer.resize(n);
    int upperOf = -1, lowerOf = -1;  // the picture rows they hold
    for (int oy = oy0; oy < oy1; ++oy) {
      const ReductionTap& r = rowTaps[oy];
      if (upperOf != r.a) {
        if (lowerOf == r.a) {
          std::swap(upperRow, lowerRow);
          std::swap(upperOf, lowerOf);
        } else {
          ReduceRow(frame.data() + r.a * W, columnTaps.data() + ox0, n, upperRow.data());
          upperOf = r.a;
        }
      }
      uint8_t* line = base + static_cast<size_t>(fit.y + oy) * s->pitch + static_cast<size_t>(fit.x + ox0) * bytes;
      uint32_t* out = direct ? reinterpret_cast<uint32_t*>(line) : rowBuffer.data();
      if (r.weight == 0) {
        std::memcpy(out, upperRow.data(), static_cast<size_t>(n) * sizeof(uint32_t));
      } else {
        if (lowerOf != r.b) {
          ReduceRow(frame.data() + r.b * W, columnTaps.data() + ox0, n, lowerRow.data());
          lowerOf = r.b;
        }
        MixRows(upperRow.data(), lowerRow.data(), r.weight, n, out);
      }
      if (!direct)
        SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB888, rowBuffer.data(), n * static_cast<int>(sizeof(uint32_t)),
                          s->format->format, line, s->pitch);
    }
    rects.push_back(SDL_Rect{fit.x + ox0, fit.y + oy0, n, oy1 - oy0});
  }
}

void SdlPlatform::StartTone() {
  OpenSound();
  if (audioDevice) {
    // A square wave; the phase carries on from the last beep so that two
    // beeps in a row join without a click.
    const double step = BEEP_HZ / audioRate;
    for (int16_t& s : tone) {
      s = phase < 0.5 ? 6000 : -6000;
      phase += step;
      if (phase >= 1.0) phase -= 1.0;
    }
    SDL_QueueAudio(audioDevice, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
  }
}

void SdlPlatform::ShowTitle(std::string_view text) {
  if (title == text) return;
  title = text;
  if (window) SDL_SetWindowTitle(window, title.c_str());
  Trace("title %s", title.c_str());
}

void SdlPlatform::SetIcon() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, WINDOW_ICON_PNG, WINDOW_ICON_PNG_SIZE)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return;
  }
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void SdlPlatform::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace vtx
