#include "platform/web_platform.h"

#include "platform/cp437.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture_fit.h"
#include "platform/png_writer.h"
#include "platform/services.h"

// The page's side (web/voltarix_pre.js keeps Module.voltarix). The picture
// is 640x480 canvas pixels at `pixels`; the rectangle changed.
EM_JS(void, vtx_js_present, (const uint32_t* pixels, int left, int top, int right, int bottom), {
  Module.voltarix.present(pixels, left, top, right, bottom);
});
EM_JS(void, vtx_js_display_mode, (int mode), { Module.voltarix.displayMode(mode); });
EM_JS(void, vtx_js_beep, (double hz, double seconds), { Module.voltarix.beep(hz, seconds); });
EM_JS(void, vtx_js_console, (const char* text, int length), {
  Module.voltarix.console(UTF8ArrayToString(HEAPU8, text, length));
});
// The page may show the title its own way (Module.voltarix.title);
// otherwise it becomes the document's title.
EM_JS(void, vtx_js_title, (const char* text, int length), {
  var t = UTF8ArrayToString(HEAPU8, text, length);
  var v = Module.voltarix;
  if (v && typeof v.title === 'function') v.title(t);
  else if (typeof document !== 'undefined') document.title = t;
});
EM_JS(void, vtx_js_cues, (const char* file, int fileLength, const char* notice, int noticeLength), {
  var v = Module.voltarix;
  if (v && typeof v.cues === 'function')
    v.cues(UTF8ArrayToString(HEAPU8, file, fileLength), UTF8ArrayToString(HEAPU8, notice, noticeLength));
});
EM_JS(void, vtx_js_look_at_folder, (), { Module.voltarix.lookAtFolder(); });
// Sleeps until `ms` have passed (0) or the page wakes the program (1).
EM_ASYNC_JS(int, vtx_js_wait_for_input, (double ms), { return await Module.voltarix.waitForInput(ms); });
EM_JS(void, vtx_js_wake, (), { Module.voltarix.wake(); });
// 1 when the folder (web/storage.js) stored the save, 0 when that failed.
EM_ASYNC_JS(int, vtx_js_keep_saved, (const char* path, int pathLength, const char* written, int writtenLength), {
  var kept = await Module.folder.keepSaved(UTF8ArrayToString(HEAPU8, path, pathLength),
                                           UTF8ArrayToString(HEAPU8, written, writtenLength));
  return kept ? 1 : 0;
});
EM_JS(int, vtx_js_file_to_open_waiting, (), { return Module.voltarix.fileToOpen ? 1 : 0; });
// The name to open (malloc'ed, the caller frees it), or an empty one.
EM_JS(char*, vtx_js_take_file_to_open, (int wanted), {
  var take = Module.voltarix.fileToOpen;
  Module.voltarix.fileToOpen = null;
  var name = (take && take(wanted !== 0)) || String();
  var size = lengthBytesUTF8(name) + 1;
  var at = _malloc(size);
  stringToUTF8(name, at, size);
  return at;
});
EM_JS(int, vtx_js_tracing, (), { return Module.voltarix.tracing ? 1 : 0; });
EM_JS(void, vtx_js_trace, (const char* line, int retrace), {
  Module.voltarix.trace(UTF8ToString(line), retrace);
});
EM_JS(void, vtx_js_retrace, (int retrace), { Module.voltarix.retraces = retrace; });
EM_JS(void, vtx_js_toggle_full_screen, (), { Module.voltarix.toggleFullScreen(); });
namespace vtx {

namespace {

// How often, in retraces, the page looks for files the program wrote.
constexpr int FOLDER_LOOK_RETRACES = 12;
constexpr const char* SCREEN_TARGET = "#screen";

unsigned KeyModifiers(const EmscriptenKeyboardEvent* e) {
  return (e->shiftKey ? KEYMOD_SHIFT : 0) | (e->ctrlKey ? KEYMOD_CTRL : 0) | (e->altKey ? KEYMOD_ALT : 0) |
         (e->metaKey ? KEYMOD_META : 0);
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
  return static_cast<WebPlatform*>(data)->KeyDown(e->code, e->key, KeyModifiers(e), e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* data) {
  static_cast<WebPlatform*>(data)->KeyUp(e->code);
  if (std::strcmp(e->key, "Shift") == 0 && std::strcmp(e->code, "ShiftLeft") != 0 &&
      std::strcmp(e->code, "ShiftRight") != 0)
    static_cast<WebPlatform*>(data)->KeyboardLost();  // a Shift of unknown side: both are up
  return EM_FALSE;
}

// The program's machine, for the entry points the page calls (its pointer
// events: the mouse, a pen and the first finger on a touch screen alike).
WebPlatform* activePlatform = nullptr;

EM_BOOL OnScreenBlur(int, const EmscriptenFocusEvent*, void* data) {
  static_cast<WebPlatform*>(data)->KeyboardLost();
  return EM_FALSE;
}

EM_BOOL OnWindowBlur(int, const EmscriptenFocusEvent*, void* data) {
  static_cast<WebPlatform*>(data)->EverythingLost();
  return EM_FALSE;
}

}  // namespace


WebPlatform::WebPlatform() {
  retraces.epochNs = Now();
  tracing = vtx_js_tracing() != 0;
  if (tracing) input.SetTrace(TraceLine, this);
  emscripten_set_keydown_callback(SCREEN_TARGET, this, EM_TRUE, OnKeyDown);
  emscripten_set_keyup_callback(SCREEN_TARGET, this, EM_TRUE, OnKeyUp);
  emscripten_set_blur_callback(SCREEN_TARGET, this, EM_TRUE, OnScreenBlur);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnWindowBlur);
  activePlatform = this;
  awakeSinceMs = emscripten_get_now();
}

WebPlatform::~WebPlatform() {
  emscripten_set_keydown_callback(SCREEN_TARGET, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(SCREEN_TARGET, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(SCREEN_TARGET, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  if (activePlatform == this) activePlatform = nullptr;
}

void WebPlatform::SetDisplayMode(int mode) {
  shown = mode == 18;
  ShowHeldBackMove();
  if (shown)
    input.ForgetPresented();
  else
    input.AllLost();
  vtx_js_display_mode(mode);
}

void WebPlatform::Poll() {
  // A main-loop pass looks at the pointer, the buttons and the keys a few
  // times between two retraces; input arrives only while the program sleeps,
  // so every look of one pass sees the same input. A loop that keeps polling
  // without waiting for a retrace sleeps a moment on each poll past the
  // first few: the browser then delivers input, paints, and no core spins.
  if (input.PollIsQuiet()) return;
  busyMs += emscripten_get_now() - awakeSinceMs;
  emscripten_sleep(1);
  awakeSinceMs = emscripten_get_now();
  if (tracing) vtx_js_retrace(static_cast<int>(Retrace()));
  PresentIfDue();
  LookAtFolderIfDue();
}

void WebPlatform::WarpPointer(int nx, int ny) { input.MovedTo(nx, ny); }

void WebPlatform::Wake() {
  ++inputs;
  vtx_js_wake();
}

void WebPlatform::PointerMoved(int nx, int ny) {
  Wake();
  if (!pressUnseen) {
    input.MovedTo(nx, ny);
    return;
  }
  moveHeldBack = true;
  heldBackX = nx;
  heldBackY = ny;
}

void WebPlatform::ShowHeldBackMove() {
  pressUnseen = false;
  if (!moveHeldBack) return;
  moveHeldBack = false;
  input.MovedTo(heldBackX, heldBackY);
}

void WebPlatform::MouseButton(int button, bool down) {
  // A third button means nothing to the program.
  if (!shown || (button != 0 && button != 2)) return;
  Wake();
  input.MouseButton(button == 2, down);
  if (down) pressUnseen = true;
}

bool WebPlatform::ButtonsHeld() {
  const bool held = CorePlatform::ButtonsHeld();
  // The program has seen the press where it was made; now it may move on.
  ShowHeldBackMove();
  return held;
}

bool WebPlatform::KeyDown(std::string_view code, std::string_view key, unsigned modifiers, bool repeat) {
  if (!shown) return false;
  Wake();
  if (code == "ShiftLeft" || code == "ShiftRight" || (key == "Shift" && code != "ShiftRight")) {
    input.ShiftKey(code == "ShiftRight", true, repeat);
    return true;
  }
  if (TogglesFullScreen(UsageOfCode(code), modifiers)) {
    // Alt+Enter belongs to the window, never to the program.
    if (!repeat) vtx_js_toggle_full_screen();
    return true;
  }
  WebKeyPress press = TranslateWebKey(code, key, modifiers);
  if (press.code != 0) input.QueueKey(press.code);
  return press.handled;
}

void WebPlatform::KeyUp(std::string_view code) {
  Wake();
  if (code == "ShiftLeft") input.ShiftKey(false, false, false);
  if (code == "ShiftRight") input.ShiftKey(true, false, false);
}

void WebPlatform::KeyboardLost() {
  Wake();
  input.ShiftsLost();
}

void WebPlatform::EverythingLost() {
  Wake();
  // A release away from the page would never arrive.
  ShowHeldBackMove();
  input.MouseLost();
  input.ShiftsLost();
}

int64_t WebPlatform::Now() const { return std::llround(emscripten_get_now() * 1e6); }

void WebPlatform::SleepUntil(int64_t ns) {
  // What the program drew is shown as it goes to sleep, not at the next
  // retrace: a frame sooner after each input, and the first one at once.
  PresentIfDue();
  const double end = static_cast<double>(ns) / 1e6;
  busyMs += emscripten_get_now() - awakeSinceMs;
  ++sleeps;
  // A timer may fire a little early or late; only the clock decides.
  for (double now = emscripten_get_now(); now < end; now = emscripten_get_now())
    emscripten_sleep(static_cast<unsigned>(std::ceil(end - now)));
  awakeSinceMs = emscripten_get_now();
}

int WebPlatform::WaitRetracesUnlessInput(int n) {
  const int64_t start = Retrace();
  const uint64_t before = inputs;
  // What the pass drew is shown now; only when this retrace has shown a
  // picture already does the first retrace come as ever, to show it then.
  PresentIfDue();
  if (!shown || n <= 1 || !view || input.PictureChanged(*view, forcePresent)) {
    WaitRetrace();
    if (!shown || n <= 1 || inputs != before) return 1;
  }
  // Files change only through commands, all of them done by now: what the
  // passes since the last input wrote reaches the folder before the sleep.
  if (inputs != inputsAtSleepLook) {
    inputsAtSleepLook = inputs;
    LookAtFolderNow();
  }
  const double end = static_cast<double>(retraces.StartOf(start + n)) / 1e6;
  busyMs += emscripten_get_now() - awakeSinceMs;
  ++sleeps;
  bool woken = false;
  // A timer may fire a little early; only the clock decides.
  for (double now = emscripten_get_now(); !woken && now < end; now = emscripten_get_now())
    woken = vtx_js_wait_for_input(std::ceil(end - now)) != 0;
  awakeSinceMs = emscripten_get_now();
  if (woken) {
    WaitRetrace();  // the input's retrace begins as ever
  } else {
    input.RetracePassed();
    folderLookedAt = Retrace();  // only commands change the folder: it is as last looked at
    RetraceBegan(Retrace());
  }
  return static_cast<int>(std::clamp<int64_t>(Retrace() - start, 1, n));
}

void WebPlatform::RetraceBegan(int64_t index) {
  if (tracing) vtx_js_retrace(static_cast<int>(index));
  PresentIfDue();
  LookAtFolderIfDue();
}

void WebPlatform::Show() {
  // Only what changed goes to the page, as page values: the page applies
  // the colours itself. Some loops draw the same thing again on every pass
  // (a text cursor in place); a picture equal to the one shown is not sent.
  if (!input.PresentedOnce()) picture.Forget();
  PictureRect changed = picture.Update(*view, input.X(), input.Y());
  input.Presented(*view);
  if (std::memcmp(shownColours, view->colours, sizeof shownColours) != 0) {
    std::memcpy(shownColours, view->colours, sizeof shownColours);
    changed = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  }
  if (changed.Empty()) return;
  // Canvas bytes are R, G, B, A: as a little-endian word, 0xAABBGGRR.
  uint32_t words[4];
  for (int p = 0; p < 4; ++p) {
    const uint32_t c = shownColours[p];
    words[p] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  ColourRect(picture.Values(), words, changed, canvasPixels.data());
  vtx_js_present(canvasPixels.data(), changed.left, changed.top, changed.right, changed.bottom);
  input.FrameShown();
}

void WebPlatform::LookAtFolderIfDue() {
  if (folderLookedAt >= 0 && Retrace() - folderLookedAt < FOLDER_LOOK_RETRACES) return;
  LookAtFolderNow();
}

void WebPlatform::LookAtFolderNow() {
  if (folderLookedAt == Retrace()) return;
  folderLookedAt = Retrace();
  vtx_js_look_at_folder();
}

void WebPlatform::StartTone() { vtx_js_beep(BEEP_HZ, BEEP_MILLISECONDS / 1000.0); }

void WebPlatform::ConsoleWrite(std::string_view text) {
  vtx_js_console(text.data(), static_cast<int>(text.size()));
}

void WebPlatform::ShowTitle(std::string_view text) {
  if (text == title) return;
  title = text;
  vtx_js_title(title.data(), static_cast<int>(title.size()));
}

void WebPlatform::ShowCues(std::string_view file, std::string_view notice) {
  std::string now(file);
  now += '\0';
  now += notice;
  if (now == cues) return;
  cues = std::move(now);
  vtx_js_cues(file.data(), static_cast<int>(file.size()), notice.data(), static_cast<int>(notice.size()));
}

bool WebPlatform::KeepBeforeReplacing(std::string_view path, std::string_view written) {
  return vtx_js_keep_saved(path.data(), static_cast<int>(path.size()), written.data(),
                           static_cast<int>(written.size())) != 0;
}

bool WebPlatform::FileToOpenWaiting() { return vtx_js_file_to_open_waiting() != 0; }

std::string WebPlatform::TakeFileToOpen(bool wanted) {
  char* name = vtx_js_take_file_to_open(wanted ? 1 : 0);
  std::string taken = name ? name : "";
  std::free(name);
  return taken;
}

void WebPlatform::TraceLine(void* self, const char* line) {
  vtx_js_trace(line, static_cast<int>(static_cast<WebPlatform*>(self)->Retrace()));
}

}  // namespace vtx

extern "C" {

// The pointer moved to a point of the picture as the page shows it (see
// ScreenPixelAt). Away from the picture the pointer is the page's, unless a
// drag took it there.
EMSCRIPTEN_KEEPALIVE void vtx_web_pointer_moved(double offsetX, double offsetY, double shownWidth,
                                                double shownHeight) {
  vtx::WebPlatform* p = vtx::activePlatform;
  if (!p) return;
  const vtx::ScreenPixel at = vtx::ScreenPixelAt(offsetX, offsetY, shownWidth, shownHeight);
  if (at.inside || p->MouseHeld()) p->PointerMoved(at.x, at.y);
}

// A button went down or up: 0 left (or a finger), 2 right.
EMSCRIPTEN_KEEPALIVE void vtx_web_pointer_button(int button, int down) {
  if (vtx::activePlatform) vtx::activePlatform->MouseButton(button, down != 0);
}

// Milliseconds the program has worked, not slept, of them those spent
// showing frames, and the sleeps for a retrace or a tone (the page's
// measurements).
EMSCRIPTEN_KEEPALIVE double vtx_web_busy_ms() { return vtx::activePlatform ? vtx::activePlatform->BusyMs() : 0; }
EMSCRIPTEN_KEEPALIVE double vtx_web_present_ms() {
  return vtx::activePlatform ? vtx::activePlatform->PresentMs() : 0;
}
EMSCRIPTEN_KEEPALIVE int vtx_web_retrace_waits() {
  return vtx::activePlatform ? static_cast<int>(vtx::activePlatform->Sleeps()) : 0;
}
// Pictures shown so far, and the retrace of the program's clock now (a
// main-loop pass lasts two).
EMSCRIPTEN_KEEPALIVE int vtx_web_frames_shown() {
  return vtx::activePlatform ? static_cast<int>(vtx::activePlatform->FramesShown()) : 0;
}
EMSCRIPTEN_KEEPALIVE double vtx_web_retrace_now() {
  return vtx::activePlatform ? static_cast<double>(vtx::activePlatform->RetraceNow()) : 0;
}

}  // extern "C"
