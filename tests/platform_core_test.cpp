// The platform core that the desktop and the browser share: the key table,
// the input core and the mapping between window pixels and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_core.h"
#include "platform/key_table.h"
#include "platform/picture_fit.h"

namespace vtx {
namespace {

// ---- Keys ------------------------------------------------------------------

TEST(KeyTable, BrowserKeysGiveTheDesktopsCodes) {
  // Single letters keep the long table readable; each case's mods field is a bitwise OR of these
  // modifier bits, and 0 means no modifier.
  constexpr unsigned S = KEYMOD_SHIFT, C = KEYMOD_CTRL, A = KEYMOD_ALT, M = KEYMOD_META;
  struct Case {
    const char* code;
    const char* key;
    unsigned mods;
    int keyCode;
    bool handled;  // the browser must not act on it as well
  } cases[] = {
      {"KeyA", "a", 0, 97, true}, {"KeyA", "A", S, 65, true}, {"Digit1", "!", S, 33, true},
      {"Space", " ", 0, 32, true}, {"IntlBackslash", "<", 0, 60, true},
      {"Enter", "Enter", 0, 13, true}, {"NumpadEnter", "Enter", 0, 13, true},
      {"Escape", "Escape", 0, 27, true}, {"Backspace", "Backspace", 0, 8, true},
      {"KeyC", "c", C, 3, true}, {"KeyV", "v", C, 22, true}, {"KeyX", "X", C | S, 24, true},
      {"KeyA", "\u0444", C, 1, true},  // a Russian layout: the key's place decides
      {"KeyY", "z", C, 26, true},      // a German layout's Z: the layout's letter decides
      {"F1", "F1", 0, -59, true}, {"F2", "F2", 0, -60, true}, {"F10", "F10", 0, -68, true},
      {"F1", "F1", S, -84, true}, {"F1", "F1", C, -94, true}, {"F1", "F1", A, -104, true},
      {"ArrowUp", "ArrowUp", 0, -72, true}, {"ArrowLeft", "ArrowLeft", 0, -75, true},
      {"ArrowRight", "ArrowRight", 0, -77, true}, {"ArrowDown", "ArrowDown", 0, -80, true},
      {"Insert", "Insert", 0, -82, true}, {"Delete", "Delete", 0, -83, true},
      {"Home", "Home", 0, -71, true}, {"PageDown", "PageDown", 0, -81, true},
      {"Numpad7", "Home", 0, -71, true}, {"Numpad7", "7", 0, 55, true},  // Num Lock off, on
      {"NumpadDecimal", "Delete", 0, -83, true}, {"NumpadAdd", "+", 0, 43, true},
      {"Digit1", "1", A, -120, true}, {"Digit0", "0", A, -129, true}, {"KeyQ", "q", A, -16, true},
      {"KeyC", "c", C | S, 3, true}, {"Digit1", "1", C, -2, true},
      {"KeyS", "s", C, 19, true}, {"KeyY", "y", C, 25, true},  // quick save, redo
      {"KeyZ", "z", C, 26, true}, {"KeyZ", "Z", C | S, 25, true},  // undo; with Shift, redo as Ctrl+Y
      {"Digit2", "\u00e9", 0, 130, true},  // a French layout's e acute: code page 437's 130
      {"KeyE", "\u20ac", 0, 0, true},      // the euro sign has no code page 437 code
      {"KeyE", "\u20ac", C | A, 0, true},  // AltGr as Ctrl+Alt types it (nothing, here)
      {"Quote", "Dead", 0, 0, false},      // composing: the character comes later
      {"Tab", "Tab", 0, 0, false}, {"Tab", "Tab", S, 0, false},
      {"KeyR", "r", M, 0, false}, {"ShiftLeft", "Shift", S, 0, false}, {"ControlLeft", "Control", C, 0, false},
      {"CapsLock", "CapsLock", 0, 0, false}, {"", "Shift", S, 0, false}, {"Fn", "Fn", 0, 0, false},
      {"F11", "F11", 0, -133, false}, {"F12", "F12", 0, -134, false},
      {"Equal", "=", C, 0, false}, {"Minus", "-", C, 0, false}, {"Digit0", "0", C, 0, false},  // zoom
      {"Equal", "=", 0, 61, true}, {"Minus", "-", A, -12, true},
      {"PrintScreen", "PrintScreen", 0, -255, false},
      {"AudioVolumeUp", "AudioVolumeUp", 0, -255, false}, {"F13", "F13", 0, -255, false},
  };
  // Each case passes the browser's physical key name, the layout's key string and the modifier
  // bits. Positive expected codes are characters: 97 for a, and Ctrl with a letter gives the
  // letter's place in the alphabet, so Ctrl+C is 3. Negative codes are keys without a character. A
  // code of 0 with handled false leaves the key to the browser.
  for (const Case& c : cases) {
    WebKeyPress p = TranslateWebKey(c.code, c.key, c.mods);
    // The code, key and modifiers are streamed on failure so the failing row can be found among
    // the many cases.
    EXPECT_EQ(p.code, c.keyCode) << c.code << " \"" << c.key << "\" mods " << c.mods;
    EXPECT_EQ(p.handled, c.handled) << c.code << " \"" << c.key << "\" mods " << c.mods;
  }
}

TEST(KeyTable, CommandKeysByUsage) {
  // AltGr is its own bit, apart from Alt. The cases show that Ctrl or Alt held together with it,
  // or Ctrl and Alt together, still type the layout's character rather than form a command.
  constexpr unsigned S = KEYMOD_SHIFT, C = KEYMOD_CTRL, A = KEYMOD_ALT, G = KEYMOD_ALT_GR;
  struct Case {
    const char* name;
    int usage;
    char32_t layoutChar;
    unsigned mods;
    int code;  // 0: not a command (a modifier, or its character follows)
  } cases[] = {
      {"Tab", hid::TAB, 0, 0, 9},
      {"Shift+Tab", hid::TAB, 0, S, -15},
      {"Shift+Down stays Down", 81, 0, S, -80},
      {"Ctrl+F10", hid::F10, 0, C, -103},
      {"Alt+F10 wins over Ctrl", hid::F10, 0, C | A, -113},
      {"Ctrl+letter of a non-Latin layout", hid::A + 2, U'\u0441', C, 3},
      {"AltGr+Q types its character", hid::A + 16, 'q', G, 0},
      {"Ctrl+AltGr+E types its character", hid::A + 4, 'e', C | G, 0},
      {"Ctrl+Alt+E types its character", hid::A + 4, 'e', C | A, 0},
      {"Ctrl+space has no letter", hid::SPACE, ' ', C, -0x39},
      {"Ctrl on a key without a scan code", 0, 0, C, -UNKNOWN_SCAN},
      {"a types its character", hid::A, 'a', 0, 0},
      {"Shift alone", 225, 0, S, 0},
      {"Num Lock", hid::NUM_LOCK, 0, 0, 0},
      {"SDL's mode key", hid::MODE, 0, 0, 0},
  };
  // CommandKeyCode works from a usage number, the layout's character and the modifiers. The
  // non-Latin case expects 3 from the key's place (hid::A + 2, the C position), not from its
  // Cyrillic character.
  for (const Case& c : cases) EXPECT_EQ(CommandKeyCode(c.usage, c.layoutChar, c.mods), c.code) << c.name;
}

TEST(KeyTable, KeypadAndOtherKeys) {
  // The second argument is the Num Lock state. Operators type characters either way, but digit
  // keys type only with Num Lock on; otherwise they become command keys whose code comes from
  // OtherKeyCode.
  EXPECT_TRUE(IsKeypadCharacter(hid::KP_PLUS, false)) << "operators always type";
  EXPECT_TRUE(IsKeypadCharacter(hid::KP_1, true));
  EXPECT_FALSE(IsKeypadCharacter(hid::KP_1, false)) << "End with Num Lock off";
  EXPECT_EQ(OtherKeyCode(hid::KP_1), -0x4F);
  EXPECT_EQ(OtherKeyCode(70), -UNKNOWN_SCAN) << "Print Screen has no scan code of its own here";
  // The browser's names and SDL's numbers meet in the same usages.
  EXPECT_EQ(UsageOfCode("KeyZ"), hid::Z);
  EXPECT_EQ(UsageOfCode("Digit0"), hid::DIGIT_0);
  EXPECT_EQ(UsageOfCode("F12"), hid::F12);
  EXPECT_EQ(UsageOfCode("NumpadEnter"), hid::KP_ENTER);
  EXPECT_EQ(UsageOfCode("OSRight"), UsageOfCode("MetaRight"));
  // A name that has the right prefix but no valid suffix after it gives 0, not a guessed usage.
  EXPECT_EQ(UsageOfCode("Key"), 0);
  EXPECT_EQ(UsageOfCode("F0"), 0);
}

TEST(KeyTable, AltEnterBelongsToTheWindowWithOrWithoutCtrl) {
  // Either Enter key with Alt or AltGr asks for full screen, and adding Ctrl does not cancel it.
  // Ctrl alone, or Alt with another key, does not.
  EXPECT_TRUE(TogglesFullScreen(hid::ENTER, KEYMOD_ALT));
  EXPECT_TRUE(TogglesFullScreen(hid::KP_ENTER, KEYMOD_ALT_GR));
  EXPECT_TRUE(TogglesFullScreen(hid::ENTER, KEYMOD_ALT | KEYMOD_CTRL));
  EXPECT_FALSE(TogglesFullScreen(hid::ENTER, KEYMOD_CTRL));
  EXPECT_FALSE(TogglesFullScreen(hid::SPACE, KEYMOD_ALT));
}

TEST(KeyTable, SingleCharacterOfUtf8) {
  // SingleCharacter decodes exactly one UTF-8 character, one to four bytes long, as the four-byte
  // U+1F600 case shows. Several characters, none, a truncated sequence or a bad continuation byte
  // all give 0.
  EXPECT_EQ(SingleCharacter("a"), U'a');
  EXPECT_EQ(SingleCharacter("\u00e9"), U'\u00e9');
  EXPECT_EQ(SingleCharacter("\u20ac"), U'\u20ac');
  EXPECT_EQ(SingleCharacter("\U0001F600"), U'\U0001F600');
  EXPECT_EQ(SingleCharacter("ab"), 0u) << "a key name, not a character";
  EXPECT_EQ(SingleCharacter(""), 0u);
  EXPECT_EQ(SingleCharacter("\xC3"), 0u) << "cut short";
  EXPECT_EQ(SingleCharacter("\xC3\x41"), 0u) << "not a continuation byte";
}

// ---- Window pixels and picture pixels ---------------------------------------

TEST(PictureFit, LargestWholeScaleCentred) {
  // The cases expect scale = min(w / 640, h / 480) in whole numbers, but at least 1, with the
  // 640x480 picture centred. For 1400x1000 that is min(2, 2) = 2, with x = (1400 - 1280) / 2 = 60
  // and y = (1000 - 960) / 2 = 20. For 600x400 the scale stays 1, so the offsets go negative and
  // the picture is cut.
  struct Case { int w, h, scale, x, y; } cases[] = {
      {640, 480, 1, 0, 0},       {1280, 960, 2, 0, 0},     {1400, 1000, 2, 60, 20},
      {1000, 700, 1, 180, 110},  {1279, 960, 1, 319, 240}, {1920, 1080, 2, 320, 60},
      {3840, 2160, 4, 640, 120}, {1921, 1441, 3, 0, 0},    {600, 400, 1, -20, -40},  // too small: cut
  };
  for (const auto& c : cases) {
    PictureFit fit = FitWholeScale(c.w, c.h);
    EXPECT_EQ(WholeScaleOf(fit), c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(fit.w, 640 * c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(fit.h, 480 * c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(fit.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(fit.y, c.y) << c.w << "x" << c.h;
  }
}

TEST(PictureFit, WholeScalesMapEachSquareOfWindowPixelsToItsPixel) {
  // At scale 2 each picture pixel covers window pixels 60 + 2p and 61 + 2p. Window x 62 is
  // therefore picture pixel 1, and anything outside the picture gives -1 or 640 rather than being
  // clamped.
  const PictureFit fit = FitWholeScale(1400, 1000);  // scale 2 at (60, 20)
  EXPECT_EQ(PictureX(fit, 60), 0);
  EXPECT_EQ(PictureX(fit, 61), 0);
  EXPECT_EQ(PictureX(fit, 62), 1);
  EXPECT_EQ(PictureX(fit, 60 + 1279), 639);
  EXPECT_EQ(PictureX(fit, 59), -1) << "left of the picture";
  EXPECT_EQ(PictureX(fit, 60 + 1280), 640) << "right of it";
  EXPECT_EQ(PictureY(fit, 20 + 959), 479);
  // The square for pixel 0 is window pixels 60 and 61, and its centre lies between them, so it
  // rounds to 61.
  EXPECT_EQ(WindowX(fit, 0), 61) << "the centre of a 2x2 square rounds down-right";
  EXPECT_EQ(WindowY(fit, 479), 20 + 958 + 1);
}

// At any output size of at least one window pixel per picture pixel, fractional
// or not, every picture pixel's centre maps back to that pixel, and the window
// pixels map onto the picture in order, without gaps.
TEST(PictureFit, EveryScaleMapsBackToTheExactPixel) {
  // These fits are built directly, not by FitWholeScale, so widths such as 1366 or 641 give
  // fractional ratios between window and picture.
  const PictureFit fits[] = {
      {0, 0, 640, 480},      {0, 0, 960, 720},       {7, 3, 1000, 750},     {-5, 11, 1366, 1025},
      {30, 0, 1707, 1280},   {0, 0, 2560, 1440},     {12, 34, 641, 481},    {0, 0, 3839, 2879},
  };
  for (const PictureFit& fit : fits) {
    // Round trip: picture pixel p goes to a window point and back to p at every scale tested.
    for (int p = 0; p < 640; ++p) ASSERT_EQ(PictureX(fit, WindowX(fit, p)), p) << fit.w << " at x " << p;
    for (int p = 0; p < 480; ++p) ASSERT_EQ(PictureY(fit, WindowY(fit, p)), p) << fit.h << " at y " << p;
    // The column just left of the picture must map to -1. That value seeds the monotonic walk
    // below.
    int last = PictureX(fit, fit.x - 1);
    EXPECT_EQ(last, -1) << fit.w;
    for (int wx = fit.x; wx < fit.x + fit.w; ++wx) {
      const int p = PictureX(fit, wx);
      // Moving one window column right advances the picture column by 0 or 1, never more, so no
      // picture column is skipped.
      ASSERT_TRUE(p == last || p == last + 1) << fit.w << " at window x " << wx;
      last = p;
    }
    EXPECT_EQ(last, 639) << fit.w;
    EXPECT_EQ(PictureX(fit, fit.x + fit.w), 640) << fit.w;
  }
}

// ---- Input core ------------------------------------------------------------

struct Traced {
  std::vector<std::string> lines;
  // Line is a plain function that takes an untyped context, so it can be handed to SetTrace
  // together with the Traced object it appends to.
  static void Line(void* self, const char* line) { static_cast<Traced*>(self)->lines.push_back(line); }
};

// The browser shows the picture at any CSS size, fractions included: every
// picture pixel's centre maps back to it, the edges stay inside, and a drag
// off the picture runs on past the edge without overflowing.
TEST(PictureFit, BrowserPointsMapToTheExactPixelAtAnySize) {
  // The widths include fractional CSS sizes such as 427.5 and 913.33. The height keeps the 4:3
  // ratio of the picture.
  for (double w : {640.0, 320.0, 427.5, 913.33, 1280.0, 1811.2}) {
    const double h = w * 3 / 4;
    for (int px = 0; px < SCREEN_WIDTH; px += 7) {
      // This is the CSS x of the centre of picture column px. For width 427.5 and px 0 it is 0.5 *
      // 427.5 / 640, about 0.334.
      const double cx = (px + 0.5) * w / SCREEN_WIDTH;
      // Using px % SCREEN_HEIGHT for the row lets one loop test rows as well as columns.
      ScreenPixel p = ScreenPixelAt(cx, (px % SCREEN_HEIGHT + 0.5) * h / SCREEN_HEIGHT, w, h);
      EXPECT_EQ(p.x, px) << "shown " << w;
      EXPECT_EQ(p.y, px % SCREEN_HEIGHT) << "shown " << w;
      EXPECT_TRUE(p.inside);
    }
    // This point lies a hundredth of a CSS pixel inside the bottom-right corner, so it must still
    // land on the last pixel.
    ScreenPixel last = ScreenPixelAt(w - 0.01, h - 0.01, w, h);
    EXPECT_EQ(last.x, SCREEN_WIDTH - 1);
    EXPECT_EQ(last.y, SCREEN_HEIGHT - 1);
    EXPECT_TRUE(last.inside);
    // x equal to the shown width is one column past the edge, and y -1 is above it. Both are
    // reported as outside, not clamped onto the picture.
    ScreenPixel off = ScreenPixelAt(w, -1, w, h);
    EXPECT_EQ(off.x, SCREEN_WIDTH);
    EXPECT_LT(off.y, 0);
    EXPECT_FALSE(off.inside);
  }
  // A point 1e12 away is expected to clamp to one screen beyond each edge, so a long drag cannot
  // overflow an int.
  ScreenPixel far = ScreenPixelAt(1e12, -1e12, 640, 480);
  EXPECT_EQ(far.x, 2 * SCREEN_WIDTH);
  EXPECT_EQ(far.y, -SCREEN_HEIGHT);
  // A zero-width picture never reports a point as inside.
  EXPECT_FALSE(ScreenPixelAt(10, 10, 0, 480).inside);
}

TEST(InputCore, KeysComeOutInOrderAndAFullRingDropsTheNewest) {
  InputCore input;
  Traced traced;
  input.SetTrace(Traced::Line, &traced);
  EXPECT_EQ(input.TakeKey(), 0);
  // Seventy keys are queued, but the test expects only the first 64 to be kept.
  for (int k = 1; k <= 70; ++k) input.QueueKey(k);
  for (int k = 1; k <= 64; ++k) ASSERT_EQ(input.TakeKey(), k);
  EXPECT_EQ(input.TakeKey(), 0) << "keys 65..70 found the ring full";
  // After 64 takes the read position has moved, so this key lands at a wrapped slot.
  input.QueueKey(-72);
  EXPECT_EQ(input.TakeKey(), -72) << "the ring wraps around";
  // Each queued key is traced as "key" followed by its code.
  EXPECT_EQ(traced.lines.back(), "key -72");
}

TEST(InputCore, APressThatCameAndWentIsSeenForTheRestOfItsRetrace) {
  InputCore input;
  // ButtonsHeld takes a retrace index. A press latched during one retrace is reported for every
  // query with that index, even after the release.
  EXPECT_FALSE(input.ButtonsHeld(10));
  input.MouseButton(false, true);
  input.MouseButton(false, false);
  EXPECT_TRUE(input.ButtonsHeld(10)) << "released before anyone looked";
  EXPECT_TRUE(input.ButtonsHeld(10)) << "every look of the same retrace agrees";
  // Retrace 11 reads the released state, because the latch lasted only for retrace 10.
  EXPECT_FALSE(input.ButtonsHeld(11));
  input.ShiftKey(true, true, false);
  // A Shift press counts as a button press, and it is latched in the same way.
  EXPECT_TRUE(input.ButtonsHeld(12));
  input.ShiftKey(true, false, false);
  EXPECT_TRUE(input.ButtonsHeld(12));
  EXPECT_FALSE(input.ButtonsHeld(13));
  input.ShiftKey(false, true, true);  // a repeat is no new press
  // ShiftsLost drops Shift state without reporting it, so retrace 14 sees nothing held.
  input.ShiftsLost();
  EXPECT_FALSE(input.ButtonsHeld(14));
  input.MouseButton(true, true);
  EXPECT_TRUE(input.MouseHeld());
  // AllLost clears the mouse as well, and it also cancels a press already latched.
  input.AllLost();
  EXPECT_FALSE(input.MouseHeld());
  EXPECT_FALSE(input.ButtonsHeld(15)) << "a press lost with the screen is not reported";
}

TEST(InputCore, PointerStaysOnTheScreenAndTracesOnlyMoves) {
  InputCore input;
  Traced traced;
  input.SetTrace(Traced::Line, &traced);
  // Coordinates are clamped to 0..639 and 0..479, so 700, -3 becomes 639, 0.
  input.MovedTo(700, -3);
  EXPECT_EQ(input.X(), 639);
  EXPECT_EQ(input.Y(), 0);
  // This move repeats the clamped position, so it is not traced. The trace holds only the two
  // lines checked below.
  input.MovedTo(639, 0);
  input.MovedTo(12, 479);
  EXPECT_EQ(traced.lines, (std::vector<std::string>{"pointer 639 0", "pointer 12 479"}));
}

TEST(InputCore, PresentsOnceARetraceAndOnlyWhatChanged) {
  InputCore input;
  Traced traced;
  input.SetTrace(Traced::Line, &traced);
  ScreenView view;
  view.version = 5;
  // PresentDue takes the screen view, the retrace index and a force flag.
  ASSERT_TRUE(input.PresentDue(view, 1, false)) << "nothing presented yet";
  input.Presented(view);
  input.FrameShown();
  // FrameShown traces the frame count and the view version that was presented last.
  EXPECT_EQ(traced.lines.back(), "frame 1 version 5");
  ++view.version;
  // A second present in retrace 1 is refused, even though the version changed.
  EXPECT_FALSE(input.PresentDue(view, 1, false)) << "once a retrace";
  EXPECT_TRUE(input.PresentDue(view, 2, false));
  input.Presented(view);
  EXPECT_FALSE(input.PresentDue(view, 3, false)) << "nothing changed";
  EXPECT_TRUE(input.PresentDue(view, 3, true)) << "unless forced";
  input.Presented(view);
  input.MovedTo(100, 100);
  // A pointer move triggers a present only when the view shows the pointer.
  EXPECT_FALSE(input.PresentDue(view, 4, false)) << "a hidden pointer moved";
  view.pointerVisible = true;
  EXPECT_TRUE(input.PresentDue(view, 4, false)) << "a shown one moved";
  input.Presented(view);
  // ForgetPresented clears the record of what was presented, so the next check is due.
  input.ForgetPresented();
  EXPECT_TRUE(input.PresentDue(view, 5, false)) << "a new screen shows everything";
  // Frames counts FrameShown calls only, and there is one here, whatever PresentDue returned.
  EXPECT_EQ(input.Frames(), 1u);
}

TEST(RetraceClock, SixtyASecondWithoutDrift) {
  RetraceClock clock;
  clock.epochNs = 123456789;
  // Indexes count from epochNs, 60 per second, so one second later gives index 60.
  EXPECT_EQ(clock.IndexAt(clock.epochNs), 0);
  EXPECT_EQ(clock.IndexAt(clock.epochNs + 1000000000), 60);
  // One nanosecond before the epoch gives -1 rather than 0, so the index rounds down for negative
  // times.
  EXPECT_EQ(clock.IndexAt(clock.epochNs - 1), -1);
  // The values run up to a full day of retraces, to show StartOf and IndexAt stay exact inverses
  // at large counts.
  for (int64_t i : {1, 2, 59, 60, 61, 3600 * 60 * 24}) {
    EXPECT_EQ(clock.IndexAt(clock.StartOf(i)), i) << i;
    EXPECT_EQ(clock.IndexAt(clock.StartOf(i) - 1), i - 1) << i;
  }
  // StartOf for 216000 retraces must be exactly 3600 seconds of nanoseconds, so rounding does not
  // build up across many retraces.
  EXPECT_EQ(clock.StartOf(3600 * 60) - clock.epochNs, int64_t{3600} * 1000000000) << "an hour is an hour";
}

}  // namespace
}  // namespace vtx
