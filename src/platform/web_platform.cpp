#include "platform/web_platform.h"

#include "platform/cp437.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/png_writer.h"
#include "shell/services.h"

// The page's side (web/voltarix_pre.js keeps Module.voltarix).
EM_JS(void, vtx_js_present, (const uint8_t* rgba, int width, int height), {
  Module.voltarix.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, vtx_js_display_mode, (int mode), { Module.voltarix.displayMode(mode); });
EM_JS(void, vtx_js_beep, (double hz, double seconds), { Module.voltarix.beep(hz, seconds); });
EM_JS(void, vtx_js_console, (const char* text, int length), {
  Module.voltarix.console(UTF8ArrayToString(HEAPU8, text, length));
});
EM_JS(void, vtx_js_look_at_folder, (), { Module.voltarix.lookAtFolder(); });
EM_JS(int, vtx_js_tracing, (), { return Module.voltarix.tracing ? 1 : 0; });
EM_JS(void, vtx_js_trace, (const char* line, int retrace), {
  Module.voltarix.trace(UTF8ToString(line), retrace);
});
EM_JS(void, vtx_js_retrace, (int retrace), { Module.voltarix.retraces = retrace; });
EM_JS(void, vtx_js_toggle_full_screen, (), { Module.voltarix.toggleFullScreen(); });
namespace vtx {

namespace {

constexpr int W = ScreenView::WIDTH, H = ScreenView::HEIGHT;
constexpr int RETRACES_PER_SECOND = 60;
// The PC's tone: the timer's 1193182 Hz divided by 3000, for one 55 ms tick.
constexpr double BEEP_HZ = 1193182.0 / 3000.0;
constexpr double BEEP_MS = 55;
// How often, in retraces, the page looks for files the program wrote.
constexpr int FOLDER_LOOK_RETRACES = 12;
constexpr const char* SCREEN_TARGET = "#screen";

struct CodeScan {
  const char* code;
  uint8_t scan;
};

// KeyboardEvent.code of the keys with a PC keyboard (set 1) scan code other
// than the letters, digits and F1..F10, which are computed.
constexpr CodeScan NAMED_SCANS[] = {
    {"Escape", 0x01}, {"Minus", 0x0C}, {"Equal", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F},
    {"BracketLeft", 0x1A}, {"BracketRight", 0x1B}, {"Enter", 0x1C}, {"NumpadEnter", 0x1C},
    {"Semicolon", 0x27}, {"Quote", 0x28}, {"Backquote", 0x29}, {"Backslash", 0x2B},
    {"Comma", 0x33}, {"Period", 0x34}, {"Slash", 0x35}, {"NumpadDivide", 0x35},
    {"NumpadMultiply", 0x37}, {"Space", 0x39},
    {"Home", 0x47}, {"Numpad7", 0x47}, {"ArrowUp", 0x48}, {"Numpad8", 0x48},
    {"PageUp", 0x49}, {"Numpad9", 0x49}, {"NumpadSubtract", 0x4A},
    {"ArrowLeft", 0x4B}, {"Numpad4", 0x4B}, {"Numpad5", 0x4C},
    {"ArrowRight", 0x4D}, {"Numpad6", 0x4D}, {"NumpadAdd", 0x4E},
    {"End", 0x4F}, {"Numpad1", 0x4F}, {"ArrowDown", 0x50}, {"Numpad2", 0x50},
    {"PageDown", 0x51}, {"Numpad3", 0x51}, {"Insert", 0x52}, {"Numpad0", 0x52},
    {"Delete", 0x53}, {"NumpadDecimal", 0x53}, {"IntlBackslash", 0x56},
    {"F11", 0x85}, {"F12", 0x86},  // the BIOS reports F11 and F12 with these
};

// Keys that never type a character and give their scan code.
constexpr const char* NAVIGATION_CODES[] = {
    "F11", "F12", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete",
};

constexpr const char* MODIFIER_OR_LOCK_CODES[] = {
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
    "MetaLeft", "MetaRight", "OSLeft", "OSRight", "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock",
};
constexpr const char* MODIFIER_OR_LOCK_KEYS[] = {
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock",
};
constexpr const char* ZOOM_CODES[] = {"Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract", "Numpad0"};
// Key values of a press that is part of composing a character: the
// character arrives with a later press.
constexpr const char* COMPOSING_KEYS[] = {"Dead", "Process", "Compose", "Unidentified"};

constexpr uint8_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A key with no scan code of its own still reaches the program, which beeps
// at it: it gets one that no command uses.
constexpr int UNKNOWN_SCAN = 0xFF;

template <size_t N>
bool OneOf(std::string_view s, const char* const (&list)[N]) {
  for (const char* item : list)
    if (s == item) return true;
  return false;
}

// 0..25 for "KeyA".."KeyZ", -1 otherwise.
int LetterOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
  return -1;
}

// 0..9 for "Digit1".."Digit9", "Digit0" (the keyboard's order), -1 otherwise.
int DigitKeyIndex(std::string_view code) {
  if (code.size() != 6 || code.substr(0, 5) != "Digit" || code[5] < '0' || code[5] > '9') return -1;
  return code[5] == '0' ? 9 : code[5] - '1';
}

// 0..9 for "F1".."F10", -1 otherwise.
int FunctionKeyIndex(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return -1;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 10 ? n - 1 : -1;
}

int PcScanCode(std::string_view code) {
  if (int letter = LetterOfCode(code); letter >= 0) return LETTER_SCANS[letter];
  if (int digit = DigitKeyIndex(code); digit >= 0) return 0x02 + digit;
  if (int f = FunctionKeyIndex(code); f >= 0) return 0x3B + f;
  for (const CodeScan& named : NAMED_SCANS)
    if (code == named.code) return named.scan;
  return 0;
}

int ScanOrUnknown(std::string_view code) {
  int scan = PcScanCode(code);
  return scan ? scan : UNKNOWN_SCAN;
}

// The code of a key that never types a character, 0 for the others.
int NavigationCode(std::string_view code, unsigned modifiers) {
  const bool shift = modifiers & WEB_SHIFT, ctrl = modifiers & WEB_CTRL, alt = modifiers & WEB_ALT;
  if (int i = FunctionKeyIndex(code); i >= 0) {
    // The BIOS gives F1..F10 a different scan code under each modifier.
    return -(alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i);
  }
  if (code == "Enter" || code == "NumpadEnter") return KEY_ENTER;
  if (code == "Escape") return KEY_ESC;
  if (code == "Backspace") return KEY_BACKSPACE;
  if (OneOf(code, NAVIGATION_CODES)) return -PcScanCode(code);
  return 0;
}

// The one character `text` holds as UTF-8, 0 when it holds none or more.
char32_t SingleCharacter(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char b = static_cast<unsigned char>(text[0]);
  const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || text.size() != length) return 0;
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char t = static_cast<unsigned char>(text[k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  return c;
}


EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
  unsigned modifiers = (e->shiftKey ? WEB_SHIFT : 0) | (e->ctrlKey ? WEB_CTRL : 0) | (e->altKey ? WEB_ALT : 0) |
                       (e->metaKey ? WEB_META : 0);
  return static_cast<WebPlatform*>(data)->KeyDown(e->code, e->key, modifiers, e->repeat) ? EM_TRUE : EM_FALSE;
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

ScreenPixel ScreenPixelAt(double offsetX, double offsetY, double shownWidth, double shownHeight) {
  if (!(shownWidth > 0) || !(shownHeight > 0)) return {};
  const double fx = std::floor(offsetX * W / shownWidth), fy = std::floor(offsetY * H / shownHeight);
  ScreenPixel p;
  p.x = static_cast<int>(std::clamp(fx, -1.0 * W, 2.0 * W));
  p.y = static_cast<int>(std::clamp(fy, -1.0 * H, 2.0 * H));
  p.inside = p.x >= 0 && p.x < W && p.y >= 0 && p.y < H;
  return p;
}

WebKeyPress TranslateWebKey(std::string_view code, std::string_view key, unsigned modifiers) {
  // Cmd/Meta combinations are the browser's and the system's.
  if (modifiers & WEB_META) return {};
  if (OneOf(code, MODIFIER_OR_LOCK_CODES) || OneOf(key, MODIFIER_OR_LOCK_KEYS)) return {};
  // Tab moves the keyboard between the picture and the page's controls; no
  // command uses it.
  if (code == "Tab") return {};
  // Ctrl with +, - or 0 zooms the page (no command uses them either).
  if ((modifiers & WEB_CTRL) && OneOf(code, ZOOM_CODES)) return {};
  const bool ctrl = modifiers & WEB_CTRL, alt = modifiers & WEB_ALT;
  if (int nav = NavigationCode(code, modifiers)) {
    // F11 (full screen) and F12 (developer tools) reach the program and
    // still do what the browser does with them.
    return {nav, code != "F11" && code != "F12"};
  }
  if (ctrl && !alt) {
    int letter = -1;
    if (char32_t c = SingleCharacter(key); c >= 'a' && c <= 'z') letter = static_cast<int>(c - 'a');
    else if (c >= 'A' && c <= 'Z') letter = static_cast<int>(c - 'A');
    else letter = LetterOfCode(code);
    if (letter >= 0) return {letter + 1, true};
    return {-ScanOrUnknown(code), true};
  }
  if (alt && !ctrl) {
    if (int digit = DigitKeyIndex(code); digit >= 0) return {-(0x78 + digit), true};  // as the BIOS gives them
    return {-ScanOrUnknown(code), true};
  }
  if (char32_t c = SingleCharacter(key); c >= 32 && c != 127) {
    // A character without a code page 437 code gives nothing, as on the desktop.
    return {Cp437FromUnicode(c), true};
  }
  if (OneOf(key, COMPOSING_KEYS)) return {};
  if (int scan = PcScanCode(code)) return {-scan, true};  // keypad navigation with Num Lock off
  // Media and other keys: the program beeps, the browser still acts.
  return {-UNKNOWN_SCAN, false};
}

WebPlatform::WebPlatform()
    : rgb(static_cast<size_t>(W) * H), shownRgb(rgb.size()), rgba(static_cast<size_t>(W) * H * 4, 255) {
  epochMs = emscripten_get_now();
  tracing = vtx_js_tracing() != 0;
  emscripten_set_keydown_callback(SCREEN_TARGET, this, EM_TRUE, OnKeyDown);
  emscripten_set_keyup_callback(SCREEN_TARGET, this, EM_TRUE, OnKeyUp);
  emscripten_set_blur_callback(SCREEN_TARGET, this, EM_TRUE, OnScreenBlur);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnWindowBlur);
  activePlatform = this;
  awakeSinceMs = epochMs;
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
  if (shown) {
    presentedOnce = false;
  } else {
    leftDown = rightDown = leftShift = rightShift = false;
    pressPending = false;
  }
  vtx_js_display_mode(mode);
}

void WebPlatform::Poll() {
  // A main-loop pass looks at the pointer, the buttons and the keys a few
  // times between two retraces; input arrives only while the program sleeps,
  // so every look of one pass sees the same input. A loop that keeps polling
  // without waiting for a retrace sleeps a moment on each poll past the
  // first few: the browser then delivers input, paints, and no core spins.
  if (++pollsSinceRetrace <= QUIET_POLLS) return;
  busyMs += emscripten_get_now() - awakeSinceMs;
  emscripten_sleep(1);
  awakeSinceMs = emscripten_get_now();
  if (tracing) vtx_js_retrace(static_cast<int>(RetraceIndex(emscripten_get_now())));
  PresentIfDue();
  LookAtFolderIfDue();
}

void WebPlatform::MovedTo(int nx, int ny) {
  nx = std::clamp(nx, 0, W - 1);
  ny = std::clamp(ny, 0, H - 1);
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  Trace("pointer %d %d", x, y);
}

void WebPlatform::WarpPointer(int nx, int ny) { MovedTo(nx, ny); }

void WebPlatform::MouseButton(int button, bool down) {
  if (!shown) return;
  if (button == 0)
    leftDown = down;
  else if (button == 2)
    rightDown = down;
  else
    return;  // a third button means nothing to the program
  if (down) pressPending = true;
}

bool WebPlatform::KeyDown(std::string_view code, std::string_view key, unsigned modifiers, bool repeat) {
  if (!shown) return false;
  if (code == "ShiftLeft" || code == "ShiftRight" || (key == "Shift" && code != "ShiftRight")) {
    (code == "ShiftRight" ? rightShift : leftShift) = true;
    if (!repeat) pressPending = true;
    return true;
  }
  if ((code == "Enter" || code == "NumpadEnter") && (modifiers & WEB_ALT) && !(modifiers & WEB_CTRL)) {
    // Alt+Enter belongs to the window, never to the program.
    if (!repeat) vtx_js_toggle_full_screen();
    return true;
  }
  WebKeyPress press = TranslateWebKey(code, key, modifiers);
  if (press.code != 0) QueueKey(press.code);
  return press.handled;
}

void WebPlatform::KeyUp(std::string_view code) {
  if (code == "ShiftLeft") leftShift = false;
  if (code == "ShiftRight") rightShift = false;
}

void WebPlatform::KeyboardLost() { leftShift = rightShift = false; }

void WebPlatform::EverythingLost() {
  // A release away from the page would never arrive.
  leftDown = rightDown = false;
  KeyboardLost();
}

bool WebPlatform::ButtonsHeld() {
  bool held = leftDown || rightDown || leftShift || rightShift;
  // A press that came and went between two calls is still reported, and
  // stays reported for the rest of that retrace, so that every look of one
  // main-loop pass agrees about it.
  const int64_t now = RetraceIndex(emscripten_get_now());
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

void WebPlatform::QueueKey(int code) {
  if (keyCount == KEY_QUEUE) return;  // the program's own buffer is far smaller
  keys[(keyHead + keyCount) % KEY_QUEUE] = code;
  ++keyCount;
}

int WebPlatform::TakeKey() {
  if (keyCount == 0) return 0;
  int code = keys[keyHead];
  keyHead = (keyHead + 1) % KEY_QUEUE;
  --keyCount;
  Trace("key %d", code);
  return code;
}

int64_t WebPlatform::RetraceIndex(double nowMs) const {
  return static_cast<int64_t>(std::floor((nowMs - epochMs) * RETRACES_PER_SECOND / 1000.0));
}

double WebPlatform::RetraceStartMs(int64_t index) const {
  // Computed from the start each time, so the rate never drifts.
  return epochMs + static_cast<double>(index) * 1000.0 / RETRACES_PER_SECOND;
}

void WebPlatform::WaitRetrace() {
  const double asleepFromMs = emscripten_get_now();
  busyMs += asleepFromMs - awakeSinceMs;
  ++retraceWaits;
  const int64_t next = RetraceIndex(asleepFromMs) + 1;
  const double start = RetraceStartMs(next);
  // A timer may fire a little early or late; only the clock decides.
  for (double now = emscripten_get_now(); now < start; now = emscripten_get_now())
    emscripten_sleep(static_cast<unsigned>(std::ceil(start - now)));
  awakeSinceMs = emscripten_get_now();
  pollsSinceRetrace = 0;
  if (tracing) vtx_js_retrace(static_cast<int>(next));
  PresentIfDue();
  LookAtFolderIfDue();
}

void WebPlatform::PresentIfDue() {
  if (!shown || !view || !view->shownPage) return;
  const bool changed = !presentedOnce || view->version != presentedVersion ||
                       (view->pointerVisible && (x != presentedX || y != presentedY));
  if (!changed) return;
  const int64_t now = RetraceIndex(emscripten_get_now());
  if (now == presentedRetrace) return;  // once a retrace; the next call catches up
  presentedRetrace = now;
  const double startMs = emscripten_get_now();
  Present();
  presentMs += emscripten_get_now() - startMs;
}

void WebPlatform::Present() {
  ComposeFrame(*view, x, y, rgb.data());
  // Some loops draw the same thing again on every pass (a text cursor in
  // place); a picture equal to the one shown is not sent to the canvas again.
  const bool same = presentedOnce && std::memcmp(rgb.data(), shownRgb.data(), rgb.size() * sizeof rgb[0]) == 0;
  presentedOnce = true;
  presentedVersion = view->version;
  presentedX = x;
  presentedY = y;
  if (same) return;
  shownRgb = rgb;
  for (size_t i = 0; i < rgb.size(); ++i) {
    rgba[i * 4] = static_cast<uint8_t>(rgb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(rgb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(rgb[i]);
  }
  vtx_js_present(rgba.data(), W, H);
  ++frames;
  Trace("frame %u version %u", frames, presentedVersion);
}

void WebPlatform::LookAtFolderIfDue() {
  const int64_t now = RetraceIndex(emscripten_get_now());
  if (folderLookedAt >= 0 && now - folderLookedAt < FOLDER_LOOK_RETRACES) return;
  folderLookedAt = now;
  vtx_js_look_at_folder();
}

void WebPlatform::Beep() {
  const double end = emscripten_get_now() + BEEP_MS;
  vtx_js_beep(BEEP_HZ, BEEP_MS / 1000.0);
  for (double now = emscripten_get_now(); now < end; now = emscripten_get_now())
    emscripten_sleep(static_cast<unsigned>(std::ceil(end - now)));
}

void WebPlatform::ConsoleWrite(std::string_view text) {
  vtx_js_console(text.data(), static_cast<int>(text.size()));
}

void WebPlatform::Trace(const char* format, ...) {
  if (!tracing) return;
  char line[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  vtx_js_trace(line, static_cast<int>(RetraceIndex(emscripten_get_now())));
}

}  // namespace vtx

extern "C" {

// The pointer moved to a point of the picture (see ScreenPixelAt). Away
// from the picture the pointer is the page's, unless a drag took it there.
EMSCRIPTEN_KEEPALIVE void vtx_web_pointer_moved(double offsetX, double offsetY, double shownWidth,
                                                double shownHeight) {
  vtx::WebPlatform* p = vtx::activePlatform;
  if (!p) return;
  const vtx::ScreenPixel at = vtx::ScreenPixelAt(offsetX, offsetY, shownWidth, shownHeight);
  if (at.inside || p->MouseHeld()) p->MovedTo(at.x, at.y);
}

// A button went down or up: 0 left (or a finger), 2 right.
EMSCRIPTEN_KEEPALIVE void vtx_web_pointer_button(int button, int down) {
  if (vtx::activePlatform) vtx::activePlatform->MouseButton(button, down != 0);
}

// Milliseconds the program has worked, not slept, of them those spent
// showing frames, and the retraces it has waited for (the page's measurements).
EMSCRIPTEN_KEEPALIVE double vtx_web_busy_ms() { return vtx::activePlatform ? vtx::activePlatform->BusyMs() : 0; }
EMSCRIPTEN_KEEPALIVE double vtx_web_present_ms() {
  return vtx::activePlatform ? vtx::activePlatform->PresentMs() : 0;
}
EMSCRIPTEN_KEEPALIVE int vtx_web_retrace_waits() {
  return vtx::activePlatform ? static_cast<int>(vtx::activePlatform->RetraceWaits()) : 0;
}

}  // extern "C"
