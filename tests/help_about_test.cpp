/*
 * Checks the Help and About windows from the `ui/help_about.h` header. Each window is driven on a
 * scripted input run, and the test watches what closes it, which keys it drops, and what it draws.
 * The help and about texts are checked line by line after `Lines` splits them. `ShowOn` runs a
 * window on a script, and a script that runs out stands for a window that never closed.
 * `HelpScenarioTest` runs the whole program to show that the key that closes Help is not carried
 * out as a command.
 */
#include "ui/help_about.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/palette.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "model/circuit.h"
#include "test_support.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

// The real artwork when the build has it; otherwise stand-ins: the shared
// stand-in font and a pressed close box that differs from the window's frame.
void PrepareArtwork() {
  // With no real artwork, the pressed close box gets a 15 by 13 picture mixing colours 0 and 5, so
  // `ImageShown` can tell it from the frame under it.
  if (LoadArtworkOrStandInFont()) return;
  Image& box = artwork.closeBoxPressedImage;
  box.width = 15;
  box.height = 13;
  for (int i = 0; i < 15 * 13; ++i) box.pixels[i] = (i % 4 == 0) ? 0 : 5;
}

// The lines of a program text, split at CR LF, the bit-7 mark removed.
std::vector<std::string> Lines(const uint8_t* text) {
  // Starts with one empty line, so a text with no LF gives one line and each LF adds one; for
  // example "ab" CR LF then 'c' with bit 7 set gives {"ab", "c"}.
  std::vector<std::string> lines(1);
  for (;; ++text) {
    // Bit 7 marks the last byte of the text; that byte still counts as a character before the loop
    // stops.
    const bool last = *text >= 0x80;
    const char c = static_cast<char>(*text & 0x7F);
    // The CR is dropped; only the LF that must follow it opens the next line.
    if (c == '\r') {
      EXPECT_EQ(text[1], '\n') << "CR without LF";
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
    if (last) break;
  }
  return lines;
}

struct Window {
  const char* name;
  void (*show)();
  WindowGeometry geometry;
};
// The order matters: later tests take Help as `WINDOWS[0]` and About as `WINDOWS[1]`.
const Window WINDOWS[] = {{"Help", ShowHelp, HELP_WINDOW}, {"About", ShowAbout, ABOUT_WINDOW}};

class HelpAboutTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    PrepareArtwork();
    InitScreen();
    RedrawAll();
    ShowPointer(true);
  }
  void TearDown() override {
    DumpScreenOnFailure(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ProgramTest::TearDown();
  }

  // Shows the window on `script`; false when the script ran out first.
  bool ShowOn(const Window& w, Script script) {
    Run(std::move(script), 6);
    // The show call blocks until the window closes; if the script has no steps left first,
    // `ScriptExhausted` ends the wait instead.
    try {
      w.show();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
};

TEST_F(HelpAboutTest, TheWindowStaysUntilAKeyOrAButton) {
  for (const Window& w : WINDOWS) {
    Script s;
    s.Move(300, 300).Wait(10);
    // Moving and waiting without a key or button leaves the window open until the script runs out.
    EXPECT_FALSE(ShowOn(w, std::move(s))) << w.name;
  }
}

TEST_F(HelpAboutTest, KeyClosesAndIsDropped) {
  for (const Window& w : WINDOWS) {
    Script s;
    s.Wait(4).Key('a');
    ASSERT_TRUE(ShowOn(w, std::move(s))) << w.name;
    EXPECT_FALSE(KeyWaiting()) << w.name;
    EXPECT_TRUE(PointerVisible()) << w.name;
  }
}

TEST_F(HelpAboutTest, EveryWaitingKeyIsDropped) {
  for (const Window& w : WINDOWS) {
    Script s;
    s.Wait(4).Call([] {
      PushKey('a');
      // Three different kinds of key wait at once, and all of them must be gone after the window
      // closes.
      PushKey(83 * 256);
      PushKey(KEY_ENTER);
    });
    ASSERT_TRUE(ShowOn(w, std::move(s))) << w.name;
    EXPECT_EQ(services.keyCount, 0) << w.name;
  }
}

TEST_F(HelpAboutTest, KeysTypedBeforeTheWindowOpensCloseItAtOnce) {
  PushKey('x');
  PushKey('y');
  Run(Script{}, 6);
  // An empty script means `ShowHelp` must return on the keys already waiting; if it waited for
  // input it would throw `ScriptExhausted`, which nothing here catches.
  ShowHelp();
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(HelpAboutTest, AClickShowsThePressedCloseBoxUntilRelease) {
  for (const Window& w : WINDOWS) {
    const int bx = w.geometry.CloseBoxX(), by = w.geometry.CloseBoxY();
    bool returned = false;
    Script s;
    s.Wait(4).Call([&] {
      EXPECT_FALSE(ImageShown(bx, by, artwork.closeBoxPressedImage)) << w.name;
      // Colour 10 under the box: the pressed picture is drawn whole, its
      // colour-0 pixels included.
      for (int y = by; y < by + 13; ++y)
        for (int x = bx; x < bx + 15; ++x) PlotPixel(x, y, 10);
    });
    // The button goes down here, but the window only returns on the release at `Up`.
    s.Move(10, 470).Down().Wait(10);  // anywhere, outside the window too
    s.Call([&] {
      EXPECT_FALSE(returned);
      EXPECT_TRUE(ImageShown(bx, by, artwork.closeBoxPressedImage)) << w.name;
    });
    s.Up();
    returned = ShowOn(w, std::move(s));
    EXPECT_TRUE(returned) << w.name;
    EXPECT_TRUE(ImageShown(bx, by, artwork.closeBoxPressedImage)) << "the window stays on the screen";
    EXPECT_FALSE(ButtonsDown());
    // The pressed close box stays drawn after the window returns, so a full redraw clears it
    // before the next window is checked.
    RedrawAll();
  }
}

TEST_F(HelpAboutTest, CloseBoxPositions) {
  EXPECT_EQ(HELP_WINDOW.CloseBoxX(), 592);
  EXPECT_EQ(HELP_WINDOW.CloseBoxY(), 6);
  EXPECT_EQ(ABOUT_WINDOW.CloseBoxX(), 460);
  EXPECT_EQ(ABOUT_WINDOW.CloseBoxY(), 90);
}

TEST_F(HelpAboutTest, AShiftKeyCountsAsAButton) {
  // A Shift still held from typing ? or H closes the window on its release.
  Script s;
  s.ShiftDown().Wait(10).ShiftUp();
  Run(std::move(s), 6);
  ShowAbout();
  EXPECT_FALSE(ButtonsDown());
  // These are About's close box coordinates checked in `CloseBoxPositions`.
  EXPECT_TRUE(ImageShown(460, 90, artwork.closeBoxPressedImage));
}

TEST_F(HelpAboutTest, WaitsWithTheArrowPointerShown) {
  for (const Window& w : WINDOWS) {
    // Cleared first, so the check inside the script shows that the window itself set the arrow
    // pointer.
    services.shape = nullptr;
    Script s;
    s.Wait(4).Call([] {
      EXPECT_EQ(services.shape, artwork.arrowCursor);
      EXPECT_EQ(screen.view.hotX, 0);
      EXPECT_EQ(screen.view.hotY, 0);
      EXPECT_TRUE(PointerVisible());
    });
    s.Key(' ');
    ASSERT_TRUE(ShowOn(w, std::move(s))) << w.name;
  }
}

TEST_F(HelpAboutTest, HelpTextHas35LinesInEachColumn) {
  const std::vector<std::string> left = Lines(HelpText(0)), right = Lines(HelpText(1));
  ASSERT_EQ(left.size(), 35u);
  ASSERT_EQ(right.size(), 35u);
  for (size_t i = 0; i < 35; ++i) {
    // The left column runs from x 30 up to the right column at 324 (49
    // characters); the right one to the client area's edge at 605 (47).
    EXPECT_LE(left[i].size(), 49u) << "left line " << i + 1;
    EXPECT_LE(right[i].size(), 47u) << "right line " << i + 1;
    if (!left[i].empty()) {
      // Left lines begin with a space, so their first visible glyph sits at x 36, as
      // `HelpDrawsBothColumns` expects.
      EXPECT_EQ(left[i][0], ' ') << "left line " << i + 1;
    }
    if (!right[i].empty()) {
      EXPECT_NE(right[i][0], ' ') << "right line " << i + 1;
    }
  }
  EXPECT_EQ(left[0], " Voltarix is used to simulate simple logic");
  EXPECT_EQ(left[10], " instance, \"a\" is used to insert an AND gate");
  EXPECT_EQ(left[34], " pointer across them. A box will appear.");
  EXPECT_EQ(right[0], "The selection box is also used with the");
  EXPECT_EQ(right[13], "matically saved in a file called _backup_.vtx.");
  EXPECT_EQ(right[32].rfind("chronous and ripple-clock circuits.", 0), 0u);
  // The indices are zero-based; the messages report them as one-based line numbers.
  for (int line : {3, 8, 12, 20, 26, 30}) EXPECT_EQ(left[line], "") << line + 1;
  for (int line : {4, 11, 14, 22, 25}) EXPECT_EQ(right[line], "") << line + 1;
}

// The colours of the logic states are named as the palette in use shows
// them; under the classic palette the text stays word for word, and the two
// texts differ in nothing else.
TEST_F(HelpAboutTest, HelpNamesThePaletteInUse) {
  const std::vector<std::string> classic = Lines(HelpText(0));
  SetPalette(Palette::SAFE);
  const std::vector<std::string> safe = Lines(HelpText(0));
  const std::vector<std::string> safeRight = Lines(HelpText(1));
  // The classic palette is restored before any ASSERT, so a failing check cannot leave the safe
  // palette in place for later tests.
  SetPalette(Palette::CLASSIC);
  ASSERT_EQ(classic.size(), 35u);
  ASSERT_EQ(safe.size(), 35u);
  EXPECT_EQ(safeRight, Lines(HelpText(1)));
  const std::vector<std::string> classicColours = {" indicated by color. Green indicates a 'true'",
                                                   " (or 1, or high voltage), while red indicates",
                                                   " 'false' (or 0, or low voltage)."};
  const std::vector<std::string> safeColours = {" indicated by color. Blue indicates a 'true'",
                                                " (or 1, or high voltage), while orange (dashed)",
                                                " indicates 'false' (or 0, or low voltage)."};
  // Elements 5 to 7 are the sixth to eighth lines, the only ones allowed to differ between the
  // palettes.
  EXPECT_EQ(std::vector<std::string>(classic.begin() + 5, classic.begin() + 8), classicColours);
  EXPECT_EQ(std::vector<std::string>(safe.begin() + 5, safe.begin() + 8), safeColours);
  for (size_t i = 0; i < 35; ++i) {
    if (i < 5 || i >= 8) {
      EXPECT_EQ(safe[i], classic[i]) << "line " << i + 1;
    }
    EXPECT_LE(safe[i].size(), 49u) << "line " << i + 1;
    for (const char* word : {"Green", "green", " red ", "red."})
      EXPECT_EQ(safe[i].find(word), std::string::npos) << "line " << i + 1 << ": " << safe[i];
  }
}

TEST_F(HelpAboutTest, ProgramTextsHoldSevenBitCodesOnly) {
  for (const uint8_t* text : {HelpText(0), HelpText(1), AboutText()}) {
    size_t i = 0;
    while (text[i] < 0x80) ++i;
    EXPECT_GT(i, 100u) << "the mark ends the text, not an inner character";
    EXPECT_NE(text[i] & 0x7F, '\n') << "no empty last line";
  }
}

TEST_F(HelpAboutTest, AboutTextNamesTheProgramAndVersionAndFitsTheWindow) {
  const std::vector<std::string> lines = Lines(AboutText());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_LE(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Voltarix");
  EXPECT_EQ(lines[1], std::string("Version ") + VOLTARIX_VERSION);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 53u) << l;
  bool warranty = false;
  for (const std::string& l : lines) warranty = warranty || l.find("NO WARRANTY") != std::string::npos;
  EXPECT_TRUE(warranty);
}

TEST_F(HelpAboutTest, HelpDrawsBothColumnsAndNothingBelowThe35thLine) {
  // The window by itself, for comparison below its client area.
  ShowPointer(false);
  DrawWindow(HELP_WINDOW, MarkedText("Help"));
  ShowPointer(true);
  std::vector<uint8_t> bare(screen.pages[screen.shownPage], screen.pages[screen.shownPage] + 640 * 480);
  RedrawAll();

  Script s;
  s.Wait(4).Call([&bare] {
    EXPECT_TRUE(GlyphShown(36, 24, 'V', 15)) << "left column, line 1, after its space";
    EXPECT_TRUE(GlyphShown(324, 24, 'T', 15)) << "right column, line 1";
    EXPECT_TRUE(GlyphShown(30 + 6 * 11, 24 + 12 * 10, '"', 15)) << "left column, line 11";
    EXPECT_TRUE(GlyphShown(36, 24 + 12 * 34, 'p', 15)) << "left column, line 35";
    EXPECT_TRUE(GlyphShown(324, 24 + 12 * 33, 'F', 15)) << "right column, line 34";
    for (int y = 444; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(ShownValue(x, y), bare[y * 640 + x]) << x << "," << y;
  });
  // Key 27 closes the window so `ShowOn` returns true rather than running out of script.
  s.Key(27);
  EXPECT_TRUE(ShowOn(WINDOWS[0], std::move(s)));
}

TEST_F(HelpAboutTest, AboutDrawsItsTextInTheClientArea) {
  Script s;
  s.Wait(4).Call([] {
    EXPECT_TRUE(GlyphShown(156, 108, 'V', 15));
    // 120 is one line of 12 pixels below the first line at 108.
    EXPECT_TRUE(GlyphShown(156, 120, 'V', 15)) << "Version on the second line";
  });
  s.Key(27);
  EXPECT_TRUE(ShowOn(WINDOWS[1], std::move(s)));
}

// The whole program: the key that closes Help is not carried out.
class HelpScenarioTest : public ScenarioTest {};

TEST_F(HelpScenarioTest, KeyThatClosesHelpAddsNoGate) {
  Script s;
  // The first 'a' only closes Help; the check after it shows that no gate was added.
  s.Move(101, 50).Key('h').Wait(4).Key('a').Wait(4);
  s.Call([] { EXPECT_EQ(circuit.count, 0); });
  s.Key('a');
  s.Call([] { EXPECT_EQ(circuit.count, 1) << "a key after Help closed works again"; });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(circuit.count, 1);
}

}  // namespace
}  // namespace vtx::test
