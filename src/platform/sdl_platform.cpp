#include "platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "platform/cp437.h"
#include "platform/png_writer.h"
#include "shell/services.h"

namespace vtx {

namespace {

constexpr int W = ScreenView::WIDTH, H = ScreenView::HEIGHT;
constexpr int64_t NANOS_PER_SECOND = 1000000000;
constexpr int RETRACES_PER_SECOND = 60;
// The PC's tone: the timer's 1193182 Hz divided by 3000, for one 55 ms tick.
constexpr double BEEP_HZ = 1193182.0 / 3000.0;
constexpr auto BEEP_LENGTH = std::chrono::milliseconds(55);

// The PC keyboard's (set 1) scan code of a key, 0 when it has none. Keys
// without a character give its negation, as the BIOS did.
int PcScanCode(int scancode) {
  static const uint8_t LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return LETTERS[scancode - SDL_SCANCODE_A];
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) return 0x02 + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) return 0x3B + (scancode - SDL_SCANCODE_F1);
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x85;  // the BIOS reports F11 and F12 with these
    case SDL_SCANCODE_F12: return 0x86;
    default: return 0;
  }
}

// A key with no scan code of its own still has to reach the program, which
// beeps at it: it gets one that no command uses.
constexpr int UNKNOWN_SCAN = 0xFF;

int ScanOrUnknown(int scancode) {
  int scan = PcScanCode(scancode);
  return scan ? scan : UNKNOWN_SCAN;
}

bool IsModifierOrLock(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI: case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Keypad keys that type a character when Num Lock is on (and the operators,
// which always do).
bool IsKeypadCharacter(int scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PLUS) return true;
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) return numLock;
  return scancode == SDL_SCANCODE_KP_EQUALS || scancode == SDL_SCANCODE_KP_COMMA ||
         scancode == SDL_SCANCODE_KP_EQUALSAS400 ||
         (scancode >= SDL_SCANCODE_KP_00 && scancode <= SDL_SCANCODE_KP_HEXADECIMAL);
}

// The code of a key that never types a character, 0 for the others.
int NavigationCode(int scancode, unsigned modifiers) {
  const bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL, alt = modifiers & KMOD_LALT;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // The BIOS gives F1..F10 a different scan code under each modifier.
    int i = scancode - SDL_SCANCODE_F1;
    return -(alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i);
  }
  switch (scancode) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return KEY_ENTER;
    case SDL_SCANCODE_ESCAPE: return KEY_ESC;
    case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
    case SDL_SCANCODE_TAB: return shift ? -0x0F : 9;
    case SDL_SCANCODE_F11: case SDL_SCANCODE_F12:
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE:
      return -PcScanCode(scancode);
    default:
      return 0;
  }
}

}  // namespace

KeyPress TranslateKeyDown(int scancode, int keycode, unsigned modifiers) {
  if (IsModifierOrLock(scancode)) return {};
  const bool ctrl = modifiers & KMOD_CTRL;
  // Only the left Alt: the right one is AltGr on many layouts, which types
  // characters that must arrive as text.
  const bool alt = modifiers & KMOD_LALT;
  const bool anyAlt = modifiers & KMOD_ALT;
  if (int code = NavigationCode(scancode, modifiers)) return {code, true};
  if (ctrl && !anyAlt) {
    int letter = keycode >= 'a' && keycode <= 'z' ? keycode - 'a'
               : scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z ? scancode - SDL_SCANCODE_A
               : -1;
    if (letter >= 0) return {ControlLetterCode(letter, (modifiers & KMOD_SHIFT) != 0), true};
    return {-ScanOrUnknown(scancode), true};
  }
  if (alt && !ctrl) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
      return {-(0x78 + (scancode - SDL_SCANCODE_1)), true};  // Alt+1..Alt+0 as the BIOS gives them
    return {-ScanOrUnknown(scancode), true};
  }
  const bool characterKey = (keycode & SDLK_SCANCODE_MASK) == 0 && keycode >= 32 && keycode != 127;
  if (characterKey || IsKeypadCharacter(scancode, modifiers & KMOD_NUM)) return {};  // its text follows
  if (int scan = PcScanCode(scancode)) return {-scan, true};  // keypad navigation with Num Lock off
  return {-UNKNOWN_SCAN, true};
}

ScreenFit FitScreen(int w, int h) {
  ScreenFit fit;
  fit.scale = std::max(1, std::min(w / W, h / H));
  // As SDL's renderer centres a logical size, so that both ways agree.
  fit.x = (w - W * fit.scale) / 2;
  fit.y = (h - H * fit.scale) / 2;
  return fit;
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

// The way VOLTARIX_PRESENT asks for, if any.
std::optional<PresentPath> RequestedPath() {
  const char* want = std::getenv("VOLTARIX_PRESENT");
  if (!want || !*want) return std::nullopt;
  if (std::strcmp(want, "renderer") == 0) return PresentPath::Renderer;
  if (std::strcmp(want, "surface") == 0) return PresentPath::Surface;
  std::fprintf(stderr, "voltarix: VOLTARIX_PRESENT is \"renderer\" or \"surface\", not \"%s\"; ignored\n", want);
  return std::nullopt;
}

// Rows [top, bottom) of the screen that changed, and the columns
// [left, right) that changed in any of them.
struct Band {
  int top, bottom, left, right;
};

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

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

}  // namespace

SdlPlatform::SdlPlatform() : epoch(Clock::now()) {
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
  CloseWindow();
  if (audioDevice) SDL_CloseAudioDevice(audioDevice);
  if (audioDevice || SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  if (trace) std::fclose(trace);
}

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
  }
  // The largest whole scale that fits the usable part of the display.
  SDL_Rect usable;
  scale = 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w / W, usable.h / H));
  CreateTheWindow();

  // A renderer is worth having only where a graphics processor draws for it.
  // Where none does, every frame would go through a software rasteriser
  // (llvmpipe spends a core's worth of threads redrawing the whole window),
  // or through SDL's software renderer, which stretches the whole picture on
  // each frame; scaling only the rows that changed into the window surface
  // and sending just those is far cheaper. Whether a GPU does the drawing is
  // known only once a renderer exists, so one is made and asked (its flags,
  // and for OpenGL the GL_RENDERER string).
  const std::optional<PresentPath> requested = RequestedPath();
  path = PresentPath::Renderer;
  if (requested != PresentPath::Surface) {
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
    // Whole-number scaling, centred, black around it when the window is larger.
    SDL_RenderSetLogicalSize(renderer, W, H);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, W, H);
    if (!texture) FailToOpen("texture");
  }
  pixels.assign(static_cast<size_t>(W) * H, 0);
  shown.assign(static_cast<size_t>(W) * H, 0);
  shownKnown = false;
  SDL_ShowWindow(window);
  Trace("present %s", path == PresentPath::Surface ? "surface" : "renderer");
  // The program draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  presentedOnce = false;
  forcePresent = true;
  OpenSound();
}

void SdlPlatform::CreateTheWindow() {
  // Hidden until the way of presenting is settled, which may take a new one.
  window = SDL_CreateWindow("Voltarix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                            H * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window) FailToOpen("window");
  SDL_SetWindowMinimumSize(window, W, H);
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
  if (audioDevice) return;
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
  if (++pollsSinceRetrace <= QUIET_POLLS) return;
  const auto untilRetrace = std::chrono::duration_cast<std::chrono::milliseconds>(
      RetraceStart(RetraceIndex(Clock::now()) + 1) - Clock::now());
  TakeEvents(std::max<int>(1, static_cast<int>(untilRetrace.count())));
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
  switch (e.type) {
    case SDL_QUIT:
      // Closed by the window manager: the program's own exit, with its question.
      QueueKey(KEY_ESC);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          forcePresent = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A release outside the window would never arrive.
          leftDown = rightDown = false;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (!renderer) break;
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, W, H);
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
      for (char c : Utf8ToCp437(e.text.text)) QueueKey(static_cast<unsigned char>(c));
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
    (k.scancode == SDL_SCANCODE_LSHIFT ? leftShift : rightShift) = true;
    if (!e.key.repeat) NotePress();
    return;
  }
  if ((k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) && (k.mod & KMOD_ALT)) {
    // Alt+Enter belongs to the window, never to the program.
    dropNextText = true;
    if (!e.key.repeat && window) {
      SDL_SetWindowFullscreen(window, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      forcePresent = true;
    }
    return;
  }
  KeyPress press = TranslateKeyDown(k.scancode, k.sym, k.mod);
  dropNextText = press.dropText;
  if (press.code != 0) QueueKey(press.code);
}

void SdlPlatform::KeyUp(const SDL_Event& e) {
  if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT) leftShift = false;
  if (e.key.keysym.scancode == SDL_SCANCODE_RSHIFT) rightShift = false;
}

void SdlPlatform::MouseButton(const SDL_Event& e, bool down) {
  if (e.button.button == SDL_BUTTON_LEFT)
    leftDown = down;
  else if (e.button.button == SDL_BUTTON_RIGHT)
    rightDown = down;
  else
    return;  // a third button means nothing to the program
  if (down) NotePress();
}

void SdlPlatform::NotePress() { pressPending = true; }

bool SdlPlatform::ButtonsHeld() {
  bool held = leftDown || rightDown || leftShift || rightShift;
  // A press that came and went between two calls is still reported, and
  // stays reported for the rest of that retrace, so that every look of one
  // main-loop pass agrees about it.
  const int64_t now = RetraceIndex(Clock::now());
  if (pressPending) {
    pressPending = false;
    pressVisibleUntil = now;
  }
  if (pressVisibleUntil >= now) held = true;
  if (held != lastButtons) {
    lastButtons = held;
    Trace("buttons %d", held ? 1 : 0);
  }
  return held;
}

void SdlPlatform::MovedTo(int nx, int ny) {
  nx = std::clamp(nx, 0, W - 1);
  ny = std::clamp(ny, 0, H - 1);
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  Trace("pointer %d %d", x, y);
}

void SdlPlatform::MovedToWindow(int wx, int wy) {
  // A renderer with a logical size has already turned the position into
  // screen pixels.
  if (path == PresentPath::Renderer || !window) {
    MovedTo(wx, wy);
    return;
  }
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  const ScreenFit fit = FitScreen(w, h);
  MovedTo(FloorDiv(wx - fit.x, fit.scale), FloorDiv(wy - fit.y, fit.scale));
}

void SdlPlatform::WarpPointer(int nx, int ny) {
  MovedTo(nx, ny);
  // Only a pointer that is inside the window is taken along: the user's
  // pointer elsewhere on the desktop is not the program's to move.
  if (!window || SDL_GetMouseFocus() != window) return;
  // Movements still queued from before the warp would undo it.
  SDL_FlushEvent(SDL_MOUSEMOTION);
  // To the middle of the pointer's square of window pixels.
  int wx, wy;
  if (path == PresentPath::Renderer) {
    SDL_RenderLogicalToWindow(renderer, x + 0.5f, y + 0.5f, &wx, &wy);
  } else {
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    const ScreenFit fit = FitScreen(w, h);
    wx = fit.x + x * fit.scale + fit.scale / 2;
    wy = fit.y + y * fit.scale + fit.scale / 2;
  }
  SDL_WarpMouseInWindow(window, wx, wy);
}

void SdlPlatform::QueueKey(int code) {
  if (keyCount == KEY_QUEUE) return;  // the program's own buffer is far smaller
  keys[(keyHead + keyCount) % KEY_QUEUE] = code;
  ++keyCount;
}

int SdlPlatform::TakeKey() {
  if (keyCount == 0) return 0;
  int code = keys[keyHead];
  keyHead = (keyHead + 1) % KEY_QUEUE;
  --keyCount;
  Trace("key %d", code);
  return code;
}

int64_t SdlPlatform::RetraceIndex(Clock::time_point t) const {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t - epoch).count();
  return nanos * RETRACES_PER_SECOND / NANOS_PER_SECOND;
}

SdlPlatform::Clock::time_point SdlPlatform::RetraceStart(int64_t index) const {
  // Computed from the start each time, so the rate never drifts.
  return epoch + std::chrono::nanoseconds((index * NANOS_PER_SECOND + RETRACES_PER_SECOND - 1) /
                                          RETRACES_PER_SECOND);
}

void SdlPlatform::WaitRetrace() {
  std::this_thread::sleep_until(RetraceStart(RetraceIndex(Clock::now()) + 1));
  pollsSinceRetrace = 0;
  if (!window) return;
  TakeEvents(0);
  PresentIfDue();
}

void SdlPlatform::PresentIfDue() {
  if (!window || !view || !view->shownPage) return;
  bool changed = forcePresent || !presentedOnce || view->version != presentedVersion ||
                 (view->pointerVisible && (x != presentedX || y != presentedY));
  if (!changed) return;
  int64_t now = RetraceIndex(Clock::now());
  if (now == presentedRetrace) return;  // once a retrace; the next call catches up
  presentedRetrace = now;
  Present();
}

void SdlPlatform::Present() {
  ComposeFrame(*view, x, y, pixels.data());
  const bool whole = forcePresent || !presentedOnce || !shownKnown;
  // Until a present succeeds, the window is not known to show anything.
  shownKnown = false;
  if (path == PresentPath::Surface)
    PresentThroughSurface(whole);
  else
    PresentThroughRenderer(whole);
  if (shownKnown) std::swap(pixels, shown);
  presentedOnce = true;
  forcePresent = false;
  presentedVersion = view->version;
  presentedX = x;
  presentedY = y;
  ++frames;
  Trace("frame %u version %u", frames, presentedVersion);
}

void SdlPlatform::PresentThroughRenderer(bool whole) {
  // The texture keeps what it was given, so only the rows that changed go
  // up again; the renderer still draws the whole window, as its back buffer
  // holds nothing certain after a present.
  auto [top, bottom] = whole ? std::pair<int, int>{0, H} : ChangedRows(pixels.data(), shown.data());
  pixelsRenewed = (bottom - top) * W;
  if (bottom > top) {
    const SDL_Rect rows{0, top, W, bottom - top};
    if (SDL_UpdateTexture(texture, &rows, pixels.data() + static_cast<size_t>(top) * W,
                          W * static_cast<int>(sizeof(uint32_t))) != 0)
      return;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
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
  const ScreenFit fit = FitScreen(s->w, s->h);
  const int k = fit.scale;
  const int bytes = s->format->BytesPerPixel;
  // The window systems' usual format is the composed frame's own
  // (0x00RRGGBB); any other is converted a row at a time.
  const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888;
  std::vector<Band> bands;
  if (whole) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    bands.assign(1, Band{0, H, 0, W});
  } else {
    ChangedBands(pixels.data(), shown.data(), bands);
  }
  std::vector<SDL_Rect> rects;
  rects.reserve(bands.size());
  auto* base = static_cast<uint8_t*>(s->pixels);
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
      const uint32_t* in = pixels.data() + sy * W;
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

void SdlPlatform::Beep() {
  const auto end = Clock::now() + BEEP_LENGTH;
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
  std::this_thread::sleep_until(end);
}

void SdlPlatform::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace vtx
