#include "platform/key_table.h"

#include <array>

#include "platform/cp437.h"

namespace vtx {

namespace {

struct UsageScan {
  int usage;
  uint8_t scan;
};

// The keys whose scan code is not computed (letters, digits and F1..F10 are).
constexpr UsageScan NAMED_SCANS[] = {
    {hid::ESCAPE, 0x01}, {hid::MINUS, 0x0C}, {hid::EQUAL, 0x0D}, {hid::BACKSPACE, 0x0E}, {hid::TAB, 0x0F},
    {47, 0x1A} /* [ */, {48, 0x1B} /* ] */, {hid::ENTER, 0x1C}, {hid::KP_ENTER, 0x1C},
    {51, 0x27} /* ; */, {52, 0x28} /* ' */, {53, 0x29} /* ` */, {49, 0x2B} /* \ */,
    {50, 0x2B} /* the ISO key beside Enter */, {54, 0x33} /* , */, {55, 0x34} /* . */,
    {56, 0x35} /* / */, {hid::KP_DIVIDE, 0x35}, {85, 0x37} /* keypad * */, {hid::SPACE, 0x39},
    {74, 0x47} /* Home */, {95, 0x47} /* keypad 7 */, {82, 0x48} /* Up */, {96, 0x48},
    {75, 0x49} /* Page Up */, {97, 0x49}, {hid::KP_MINUS, 0x4A},
    {80, 0x4B} /* Left */, {92, 0x4B}, {93, 0x4C} /* keypad 5 */,
    {79, 0x4D} /* Right */, {94, 0x4D}, {hid::KP_PLUS, 0x4E},
    {77, 0x4F} /* End */, {hid::KP_1, 0x4F}, {81, 0x50} /* Down */, {90, 0x50},
    {78, 0x51} /* Page Down */, {91, 0x51}, {73, 0x52} /* Insert */, {hid::KP_0, 0x52},
    {76, 0x53} /* Delete */, {hid::KP_PERIOD, 0x53}, {100, 0x56} /* the ISO key beside left Shift */,
    {hid::F11, 0x85}, {hid::F12, 0x86},  // the BIOS reports F11 and F12 with these
};

constexpr uint8_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys without a character that give their scan code: F11, F12, arrows,
// Home, End, Page Up/Down, Insert and Delete.
bool IsNavigation(int usage) {
  return usage == hid::F11 || usage == hid::F12 || (usage >= 73 && usage <= 82);
}

int ScanOrUnknown(int usage) {
  int scan = PcScanCode(usage);
  return scan ? scan : UNKNOWN_SCAN;
}

// The code of a key that never types a character, 0 for the others.
int NavigationCode(int usage, unsigned modifiers) {
  const bool shift = modifiers & KEYMOD_SHIFT, ctrl = modifiers & KEYMOD_CTRL, alt = modifiers & KEYMOD_ALT;
  if (usage >= hid::F1 && usage <= hid::F10) {
    // The BIOS gives F1..F10 a different scan code under each modifier.
    int i = usage - hid::F1;
    return -(alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i);
  }
  switch (usage) {
    case hid::ENTER: case hid::KP_ENTER: return KEY_ENTER;
    case hid::ESCAPE: return KEY_ESC;
    case hid::BACKSPACE: return KEY_BACKSPACE;
    case hid::TAB: return shift ? -0x0F : 9;
    default: return IsNavigation(usage) ? -PcScanCode(usage) : 0;
  }
}

struct CodeUsage {
  std::string_view code;
  int usage;
};

// KeyboardEvent.code of the keys other than letters, digits and F-keys
// (computed). Both sides' system keys have two names in the wild.
constexpr CodeUsage CODE_USAGES[] = {
    {"Enter", hid::ENTER}, {"Escape", hid::ESCAPE}, {"Backspace", hid::BACKSPACE}, {"Tab", hid::TAB},
    {"Space", hid::SPACE}, {"Minus", hid::MINUS}, {"Equal", hid::EQUAL}, {"BracketLeft", 47},
    {"BracketRight", 48}, {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53},
    {"Comma", 54}, {"Period", 55}, {"Slash", 56}, {"CapsLock", hid::CAPS_LOCK}, {"PrintScreen", 70},
    {"ScrollLock", hid::SCROLL_LOCK}, {"Pause", 72}, {"Insert", 73}, {"Home", 74}, {"PageUp", 75},
    {"Delete", 76}, {"End", 77}, {"PageDown", 78}, {"ArrowRight", 79}, {"ArrowLeft", 80},
    {"ArrowDown", 81}, {"ArrowUp", 82}, {"NumLock", hid::NUM_LOCK}, {"NumpadDivide", hid::KP_DIVIDE},
    {"NumpadMultiply", 85}, {"NumpadSubtract", hid::KP_MINUS}, {"NumpadAdd", hid::KP_PLUS},
    {"NumpadEnter", hid::KP_ENTER}, {"Numpad1", 89}, {"Numpad2", 90}, {"Numpad3", 91}, {"Numpad4", 92},
    {"Numpad5", 93}, {"Numpad6", 94}, {"Numpad7", 95}, {"Numpad8", 96}, {"Numpad9", 97},
    {"Numpad0", hid::KP_0}, {"NumpadDecimal", hid::KP_PERIOD}, {"IntlBackslash", 100},
    {"ContextMenu", 101}, {"NumpadEqual", hid::KP_EQUALS}, {"NumpadComma", hid::KP_COMMA},
    {"ControlLeft", 224}, {"ShiftLeft", 225}, {"AltLeft", 226}, {"MetaLeft", 227}, {"OSLeft", 227},
    {"ControlRight", 228}, {"ShiftRight", 229}, {"AltRight", 230}, {"MetaRight", 231}, {"OSRight", 231},
};

// Key values that make no key code: modifiers and locks (also when the
// browser names no place for them), and the Fn keys.
constexpr std::string_view MODIFIER_OR_LOCK_NAMES[] = {
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock",
};
// Key values of a press that is part of composing a character: the
// character arrives with a later press.
constexpr std::string_view COMPOSING_KEYS[] = {"Dead", "Process", "Compose", "Unidentified"};

template <size_t N>
bool OneOf(std::string_view s, const std::string_view (&list)[N]) {
  for (std::string_view item : list)
    if (s == item) return true;
  return false;
}

// The browser's zoom keys, with Ctrl: + (and =), - and 0.
bool IsZoomKey(int usage) {
  return usage == hid::EQUAL || usage == hid::MINUS || usage == hid::DIGIT_0 || usage == hid::KP_PLUS ||
         usage == hid::KP_MINUS || usage == hid::KP_0;
}

}  // namespace

int PcScanCode(int usage) {
  if (usage >= hid::A && usage <= hid::Z) return LETTER_SCANS[usage - hid::A];
  if (usage >= hid::DIGIT_1 && usage <= hid::DIGIT_0) return 0x02 + (usage - hid::DIGIT_1);
  if (usage >= hid::F1 && usage <= hid::F10) return 0x3B + (usage - hid::F1);
  for (const UsageScan& named : NAMED_SCANS)
    if (usage == named.usage) return named.scan;
  return 0;
}

bool IsModifierOrLock(int usage) {
  return usage == hid::CAPS_LOCK || usage == hid::NUM_LOCK || usage == hid::SCROLL_LOCK ||
         (usage >= hid::LEFT_CTRL && usage <= hid::RIGHT_GUI) || usage == hid::MODE;
}

bool IsKeypadCharacter(int usage, bool numLock) {
  if (usage >= hid::KP_DIVIDE && usage <= hid::KP_PLUS) return true;
  if (usage >= hid::KP_1 && usage <= hid::KP_PERIOD) return numLock;
  return usage == hid::KP_EQUALS || usage == hid::KP_COMMA || usage == hid::KP_EQUALS_AS400 ||
         (usage >= hid::KP_00 && usage <= hid::KP_HEXADECIMAL);
}

bool TogglesFullScreen(int usage, unsigned modifiers) {
  return (usage == hid::ENTER || usage == hid::KP_ENTER) && (modifiers & (KEYMOD_ALT | KEYMOD_ALT_GR));
}

int CommandKeyCode(int usage, char32_t layoutChar, unsigned modifiers) {
  if (IsModifierOrLock(usage)) return 0;
  if (int code = NavigationCode(usage, modifiers)) return code;
  const bool ctrl = modifiers & KEYMOD_CTRL;
  const bool alt = modifiers & KEYMOD_ALT;
  const bool anyAlt = modifiers & (KEYMOD_ALT | KEYMOD_ALT_GR);
  if (ctrl && !anyAlt) {
    int letter = layoutChar >= 'a' && layoutChar <= 'z'   ? static_cast<int>(layoutChar - 'a')
               : layoutChar >= 'A' && layoutChar <= 'Z'   ? static_cast<int>(layoutChar - 'A')
               : usage >= hid::A && usage <= hid::Z       ? usage - hid::A
                                                          : -1;
    // Ctrl gives 1 to 26, as on a PC; Shift changes none of them but one:
    // Ctrl+Shift+Z is redo, as Ctrl+Y, as in every editor.
    if (letter == 'z' - 'a' && (modifiers & KEYMOD_SHIFT)) return KEY_CTRL_Y;
    if (letter >= 0) return letter + 1;
    return -ScanOrUnknown(usage);
  }
  if (alt && !ctrl) {
    if (usage >= hid::DIGIT_1 && usage <= hid::DIGIT_0)
      return -(0x78 + (usage - hid::DIGIT_1));  // Alt+1..Alt+0 as the BIOS gives them
    return -ScanOrUnknown(usage);
  }
  return 0;
}

int OtherKeyCode(int usage) { return -ScanOrUnknown(usage); }

int UsageOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return hid::A + (code[3] - 'A');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? hid::DIGIT_0 : hid::DIGIT_1 + (code[5] - '1');
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int n = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? hid::F1 + (n - 1) : 0;
  }
  for (const CodeUsage& named : CODE_USAGES)
    if (code == named.code) return named.usage;
  return 0;
}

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

WebKeyPress TranslateWebKey(std::string_view code, std::string_view key, unsigned modifiers) {
  // Cmd/Meta combinations are the browser's and the system's.
  if (modifiers & KEYMOD_META) return {};
  const int usage = UsageOfCode(code);
  if (IsModifierOrLock(usage) || code == "Fn" || code == "FnLock" || OneOf(key, MODIFIER_OR_LOCK_NAMES)) return {};
  if (usage == hid::TAB) return {};
  if ((modifiers & KEYMOD_CTRL) && IsZoomKey(usage)) return {};
  const char32_t c = SingleCharacter(key);
  if (int command = CommandKeyCode(usage, c, modifiers)) {
    // F11 (full screen) and F12 (developer tools) reach the program and
    // still do what the browser does with them.
    return {command, usage != hid::F11 && usage != hid::F12};
  }
  // A character without a code page 437 code gives nothing, as on the desktop.
  if (c >= 32 && c != 127) return {Cp437FromUnicode(c), true};
  if (OneOf(key, COMPOSING_KEYS)) return {};
  // Media and other keys: the program beeps, the browser still acts.
  const int other = OtherKeyCode(usage);
  return {other, other != -UNKNOWN_SCAN};
}

}  // namespace vtx
