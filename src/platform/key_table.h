// From a physical key to the program's KeyCode, for every platform.
//
// Keys are named by their USB HID usage (keyboard page): SDL's scancodes are
// these numbers, and the browser's KeyboardEvent.code names them
// (UsageOfCode). A key without a character, and a key pressed with Ctrl or
// Alt, gives its code from its place on the keyboard (the PC's set 1 scan
// code, as the BIOS gave it); a character, and the letter of Ctrl+letter,
// come from the keyboard layout, so an AZERTY user's Ctrl+Z is Ctrl+Z.
#pragma once
#include <cstdint>
#include <string_view>

namespace vtx {

// A character code 1..255, or the negated scan code of a key without one.
using KeyCode = int16_t;

// Key codes the program compares against.
constexpr KeyCode KEY_ENTER = 13, KEY_ESC = 27, KEY_BACKSPACE = 8, KEY_CTRL_C = 3,
                  KEY_CTRL_S = 19, KEY_CTRL_V = 22, KEY_CTRL_X = 24, KEY_CTRL_Y = 25, KEY_CTRL_Z = 26,
                  KEY_F1 = -59, KEY_F2 = -60,
                  KEY_UP = -72, KEY_LEFT = -75, KEY_RIGHT = -77, KEY_DOWN = -80,
                  KEY_INSERT = -82, KEY_DELETE = -83;

// USB HID usages of the keys the rules name.
namespace hid {
constexpr int A = 4, Z = 29, DIGIT_1 = 30, DIGIT_0 = 39, ENTER = 40, ESCAPE = 41, BACKSPACE = 42,
              TAB = 43, SPACE = 44, MINUS = 45, EQUAL = 46, CAPS_LOCK = 57, F1 = 58, F10 = 67, F11 = 68,
              F12 = 69, SCROLL_LOCK = 71, NUM_LOCK = 83, KP_DIVIDE = 84, KP_MINUS = 86, KP_PLUS = 87,
              KP_ENTER = 88, KP_1 = 89, KP_0 = 98, KP_PERIOD = 99, KP_EQUALS = 103, KP_COMMA = 133,
              KP_EQUALS_AS400 = 134, KP_00 = 176, KP_HEXADECIMAL = 221, LEFT_CTRL = 224,
              RIGHT_GUI = 231,
              MODE = 257;  // not a HID usage: SDL's name for a layout-switching (AltGr-like) key
}  // namespace hid

// Modifier bits. ALT is the left Alt (or an Alt of unknown side): it makes
// Alt combinations. ALT_GR is the right Alt, which on many layouts types
// characters: it only keeps Ctrl from making a Ctrl combination.
enum KeyModifier : unsigned {
  KEYMOD_SHIFT = 1,
  KEYMOD_CTRL = 2,
  KEYMOD_ALT = 4,
  KEYMOD_META = 8,
  KEYMOD_ALT_GR = 16,
  KEYMOD_NUM_LOCK = 32,
};

// A key with no scan code of its own still reaches the program, which beeps
// at it: it gets one that no command uses.
constexpr int UNKNOWN_SCAN = 0xFF;

// The PC keyboard's (set 1) scan code of a key, 0 when it has none.
int PcScanCode(int usage);
// Shift, Ctrl, Alt, the system keys and the locks: they make no key code.
bool IsModifierOrLock(int usage);
// Keypad keys that type a character: the operators always, the digits and
// the point while Num Lock is on.
bool IsKeypadCharacter(int usage, bool numLock);
// Alt+Enter (either Alt) belongs to the window: it toggles full screen.
bool TogglesFullScreen(int usage, unsigned modifiers);

// The KeyCode of a press that is a command rather than a character: keys
// without a character (F1..F10 with their Shift, Ctrl and Alt forms, F11,
// F12, arrows, Home, End, Page Up/Down, Insert, Delete, Enter, Esc,
// Backspace, Tab and Shift+Tab), Ctrl+key (Ctrl+letter 1..26 by the
// layout's letter, else by the key's place) and Alt+key. 0 for a modifier
// and for a key that types a character. `layoutChar` is the character the
// layout gives the key (0 when none).
int CommandKeyCode(int usage, char32_t layoutChar, unsigned modifiers);
// The KeyCode of a key that is neither a command nor a character (keypad
// navigation with Num Lock off, Print Screen, media keys): its negated scan
// code, or -UNKNOWN_SCAN.
int OtherKeyCode(int usage);

// The usage a KeyboardEvent.code names, 0 for one without a usage here.
int UsageOfCode(std::string_view code);
// The one character `text` holds as UTF-8, 0 when it holds none or more.
char32_t SingleCharacter(std::string_view text);

// What a browser key press gives the program: `code` is the KeyCode (0:
// nothing), `handled` that the browser must not also act on it. `code` is
// KeyboardEvent.code (the key's place), `key` KeyboardEvent.key (what it
// types, or its name) as UTF-8; modifiers are KEYMOD_SHIFT, _CTRL, _ALT and
// _META. The rules are the desktop's; besides, Tab, the browser's own keys
// (Meta/Cmd combinations) and its zoom keys (Ctrl with +, - or 0) stay with
// the browser, so the keyboard can leave the picture and the page can be
// zoomed (no command uses them), and F11, F12 and the keys nobody knows
// reach the program while the browser still acts on them.
struct WebKeyPress {
  int code = 0;
  bool handled = false;
};
WebKeyPress TranslateWebKey(std::string_view code, std::string_view key, unsigned modifiers);

}  // namespace vtx
