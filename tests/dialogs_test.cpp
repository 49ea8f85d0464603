/*
 * Tests the Save-changes question, other questions and the button engine under them. Each test
 * queues a script of clicks, moves, Shift and keys on the headless machine, then runs the dialog.
 * It then checks the answer key, the beep count, whether a key is still queued, and what is read
 * back from the shown page. Ask turns a script that runs out before any answer into -1. The direct
 * RunButtonDialog tests show that the engine returns with the chosen button's key still queued for
 * its caller to read.
 */
#include "ui/dialogs.h"

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "display/artwork.h"
#include "display/screen.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

// Places of the "Caution!" dialog's buttons, and a point inside each.
constexpr int YES_X = 126, NO_X = 180, CANCEL_X = 234, BUTTON_Y = 156;
// The close box is 15 by 13 pixels with its top-left here.
constexpr int CLOSE_X = 274, CLOSE_Y = 78;
// Each point lies inside its 42-by-14 button: 140 is in Yes (126..167), 195 is in No (180..221),
// 250 is in Cancel (234..275), and row 162 is in rows 156..169.
constexpr int YES_PX = 140, NO_PX = 195, CANCEL_PX = 250, BUTTON_PY = 162;
constexpr int CLOSE_PX = 280, CLOSE_PY = 84;
// Away from every button and the close box, so a press or release here hits nothing.
constexpr int OUTSIDE_PX = 400, OUTSIDE_PY = 300;

class DialogsTest : public ProgramTest {
 protected:
  // The base setup runs first, then the artwork; PrepareDialogArtwork may change the current
  // directory into the build folder.
  void SetUp() override {
    ProgramTest::SetUp();
    PrepareDialogArtwork();
    ShowPointer(true);  // as the main loop leaves it
  }

  // Used between cases inside one test so that each case starts from fresh services with the
  // pointer shown, as SetUp leaves it.
  void FreshServices() {
    ResetServices();
    ShowPointer(true);
  }

  // Runs the question on `script`; -1 when it did not answer before the
  // script ran out.
  int Ask(Script script) {
    // The script must be queued before the question starts reading events.
    Run(std::move(script));
    try {
      // Answers 'y', 'n' or KEY_ESC, as the answer cases show.
      return AskSaveChanges();
    } catch (const ScriptExhausted&) {
      return -1;
    }
  }
};

// One scripted run: its expected answer and how many beeps it gives on the way.
struct AnswerCase {
  const char* name;
  Script script;
  int answer;
  int beeps;
};

TEST_F(DialogsTest, EveryButtonAndKeyGivesItsAnswer) {
  std::vector<AnswerCase> cases = {
      {"click Yes", Script().Click(YES_PX, BUTTON_PY), 'y', 0},
      {"click No", Script().Click(NO_PX, BUTTON_PY), 'n', 0},
      {"click Cancel", Script().Click(CANCEL_PX, BUTTON_PY), KEY_ESC, 0},
      {"click the close box", Script().Click(CLOSE_PX, CLOSE_PY), KEY_ESC, 0},
      {"key y", Script().Key('y'), 'y', 0},
      {"key Y", Script().Key('Y'), 'y', 0},
      {"key n", Script().Key('n'), 'n', 0},
      {"key N", Script().Key('N'), 'n', 0},
      {"key Esc", Script().Key(KEY_ESC), KEY_ESC, 0},
      {"x beeps, then n", Script().Key('x').Key('n'), 'n', 1},
      {"Enter and an arrow beep, then Y", Script().Key(KEY_ENTER).Key(KEY_UP).Key('Y'), 'y', 2},
      {"Shift as the button on No", Script().Move(NO_PX, BUTTON_PY).ShiftDown().ShiftUp(), 'n', 0},
      {"the button's edges: last column and row of Cancel",
       Script().Click(CANCEL_X + 41, BUTTON_Y + 13), KEY_ESC, 0},
      {"just left of Yes is nothing", Script().Click(YES_X - 1, BUTTON_PY).Key('n'), 'n', 0},
      {"just below No is nothing", Script().Click(NO_PX, BUTTON_Y + 14).Key(KEY_ESC), KEY_ESC, 0},
      {"press on Yes, slide off, release: nothing",
       Script().Move(YES_PX, BUTTON_PY).Down().Move(OUTSIDE_PX, OUTSIDE_PY).Up().Key('n'), 'n', 0},
      {"press on Yes, slide onto No, release: nothing",
       Script().Move(YES_PX, BUTTON_PY).Down().Move(NO_PX, BUTTON_PY).Up().Key(KEY_ESC), KEY_ESC, 0},
      {"press on Yes, slide off and back, release: Yes",
       Script().Move(YES_PX, BUTTON_PY).Down().Move(OUTSIDE_PX, OUTSIDE_PY).Move(YES_PX, BUTTON_PY).Up(), 'y', 0},
      {"press outside, slide onto No, release: nothing",
       Script().Move(OUTSIDE_PX, OUTSIDE_PY).Down().Move(NO_PX, BUTTON_PY).Up().Key('y'), 'y', 0},
      {"press on the close box, release outside: nothing",
       Script().Move(CLOSE_PX, CLOSE_PY).Down().Move(CLOSE_PX + 20, CLOSE_PY).Up().Key('n'), 'n', 0},
      {"a key typed while Yes is held answers at once",
       Script().Move(YES_PX, BUTTON_PY).Down().Key('n'), 'n', 0},
      // x beeps; the engine starts again, and a button still held then is
      // no press: releasing it on Yes answers nothing.
      {"x while Yes is held, then release on Yes: nothing",
       Script().Move(YES_PX, BUTTON_PY).Down().Key('x').Wait(4).Up().Wait(4).Key('n'), 'n', 1},

  };
  // The script is moved into Ask, so each case's script is used once.
  for (AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshServices();
    EXPECT_EQ(Ask(std::move(c.script)), c.answer);
    EXPECT_EQ(Beeps(), c.beeps);
    // The engine queues the answer's key and AskSaveChanges reads it, so nothing is left over for
    // the main loop.
    EXPECT_FALSE(KeyWaiting()) << "the answer's key is read, no other key is left";
  }
}

TEST_F(DialogsTest, NoAnswerWithoutAKeyOrAClick) {
  // A press that slides off and is released outside pushes no key.
  EXPECT_EQ(Ask(Script().Move(YES_PX, BUTTON_PY).Down().Move(OUTSIDE_PX, OUTSIDE_PY).Up()), -1);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(DialogsTest, DrawsTheCautionWindowAndTheButtons) {
  bool checked = false;
  // The call runs while the dialog is on screen, before the Esc that closes it; checked proves it
  // ran.
  Ask(Script().Call([&] {
    checked = true;
    // The client area is colour 15 from (114, 96) to (287, 179).
    EXPECT_TRUE(PixelIs(114, 96, 15));
    EXPECT_TRUE(PixelIs(287, 179, 15));
    EXPECT_TRUE(PixelIs(114, 130, 15));
    // "  Save changes?" on the second text line, from x = 126.
    const std::string question = "Save changes?";
    for (size_t i = 0; i < question.size(); ++i)
      EXPECT_TRUE(GlyphShown(126 + 6 * static_cast<int>(i), 108, question[i], 15)) << "character " << i;
    EXPECT_TRUE(ImageShown(YES_X, BUTTON_Y, artwork.dialogButtonImages[0]));
    EXPECT_TRUE(ImageShown(NO_X, BUTTON_Y, artwork.dialogButtonImages[1]));
    EXPECT_TRUE(ImageShown(CANCEL_X, BUTTON_Y, artwork.dialogButtonImages[2]));
    EXPECT_TRUE(ImageShown(CLOSE_X, CLOSE_Y, artwork.closeBoxImage));
    EXPECT_TRUE(PointerVisible());
    // The dialog shows the arrow pointer with its hot spot at its top-left corner.
    EXPECT_EQ(services.shape, artwork.arrowCursor);
    EXPECT_EQ(screen.view.hotX, 0);
    EXPECT_EQ(screen.view.hotY, 0);
  }).Key(KEY_ESC));
  EXPECT_TRUE(checked);
  DumpScreenOnFailure("caution-window");
}

TEST_F(DialogsTest, HeldButtonShowsPressedOnlyWhileThePointerIsOnIt) {
  std::vector<std::string> seen;
  auto look = [&](const char* when) {
    // `when` is captured by value because look's parameter ends when look returns; `seen` is
    // captured by reference so that the calls add to it.
    return [&seen, when] {
      std::string s = when;
      s += ImageShown(YES_X, BUTTON_Y, artwork.dialogButtonPressedImages[0]) ? " pressed" : "";
      s += ImageShown(YES_X, BUTTON_Y, artwork.dialogButtonImages[0]) ? " normal" : "";
      seen.push_back(s);
    };
  };
  EXPECT_EQ(Ask(Script()
                    .Move(YES_PX, BUTTON_PY)
                    .Down()
                    .Call(look("held on"))
                    .Move(OUTSIDE_PX, OUTSIDE_PY)
                    .Call(look("slid off"))
                    .Up()
                    .Call(look("released off"))
                    .Key('n')),
            'n');
  // A held button shows its pressed picture only while the pointer is on it. Sliding off brings
  // back the normal picture, and the release answers nothing, so the key 'n' answers.
  EXPECT_EQ(seen, (std::vector<std::string>{"held on pressed", "slid off normal", "released off normal"}));
}

TEST_F(DialogsTest, CloseBoxShowsPressedWhileHeld) {
  bool pressedShown = false;
  // The pressed close box shows while held; releasing on it answers KEY_ESC, like Cancel.
  EXPECT_EQ(Ask(Script()
                    .Move(CLOSE_PX, CLOSE_PY)
                    .Down()
                    .Call([&] { pressedShown = ImageShown(CLOSE_X, CLOSE_Y, artwork.closeBoxPressedImage); })
                    .Up()),
            KEY_ESC);
  EXPECT_TRUE(pressedShown);
}

TEST_F(DialogsTest, EngineReturnsAtOnceLeavingAWaitingKeyUnread) {
  // Key 'k' with its area at (10, 20); in the overlap test a click at x 100 lands in the button at
  // 50 with its fourth value 60, so that value is the width.
  const DialogButton button{'k', 10, 20, 30, 20, &artwork.dialogButtonImages[0],
                            &artwork.dialogButtonPressedImages[0]};
  // An empty script gives no events; the key is pushed straight into the queue instead.
  Run(Script());
  PushKey('q');
  // The engine draws the buttons, finds a key already waiting and returns without reading it.
  RunButtonDialog(1, &button);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(ImageShown(10, 20, artwork.dialogButtonImages[0])) << "the buttons are drawn first";
}

TEST_F(DialogsTest, EngineReturnsWithTheClickedButtonsKeyWaiting) {
  // Two overlapping areas: the later button in the table wins the overlap.
  const DialogButton buttons[2] = {
      {'a', 10, 20, 60, 20, &artwork.dialogButtonImages[0], &artwork.dialogButtonPressedImages[0]},
      {'b', 50, 20, 60, 20, &artwork.dialogButtonImages[1], &artwork.dialogButtonPressedImages[1]},
  };
  struct {
    int x;
    KeyCode key;
  } cases[] = {{15, 'a'}, {55, 'b'}, {100, 'b'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    FreshServices();
    Run(Script().Click(c.x, 25));
    RunButtonDialog(2, buttons);
    EXPECT_EQ(ReadKey(), c.key);
    EXPECT_FALSE(KeyWaiting());
  }
}

// The second case breaks at spaces after 29 characters at most. The long name's case keeps 14
// characters on each side of '~' to fill 29: "HALF_ADDER_FIN" + "~" + "KED_BY_ANN.VTX".
TEST(QuestionTextTest, WrapsAtSpacesIntoFourLinesOf29AndShortensLongNames) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Replace it?", {"Replace it?"}},
      {"LAB.VTX was changed elsewhere since it was loaded. Replace it?",
       {"LAB.VTX was changed elsewhere", "since it was loaded. Replace", "it?"}},
      // A line of exactly 29 characters, then the next word.
      {"abcdefghijklmnopqrstuvwxyz12 x", {"abcdefghijklmnopqrstuvwxyz12", "x"}},
      {"abcdefghijklmnopqrstuvwxyz123 x", {"abcdefghijklmnopqrstuvwxyz123", "x"}},
      // A name too long for a line keeps its start and end around '~'.
      {"HALF_ADDER_FINAL_VERSION_CHECKED_BY_ANN.VTX could not be read whole. Replace it?",
       {"HALF_ADDER_FIN~KED_BY_ANN.VTX", "could not be read whole.", "Replace it?"}},
      {"  spaces   between  words ", {"spaces between words"}},
      // More than four lines: the rest is dropped rather than drawn over
      // the buttons.
      {"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n o p q r s t u v w x y z "
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
       {"a b c d e f g h i j k l m n o", "p q r s t u v w x y z a b c d", "e f g h i j k l m n o p q r s",
        "t u v w x y z 1 2 3 4 5 6 7 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = WrapQuestion(c.text);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 29u);
  }
  // Width 5 from ten letters keeps two at the start and two at the end around '~'; a name that
  // already fits comes back as it is.
  EXPECT_EQ(ShortenInMiddle("ABCDEFGHIJ", 5), "AB~IJ");
  EXPECT_EQ(ShortenInMiddle("ABCDEFGHIJ", 10), "ABCDEFGHIJ");
}

TEST_F(DialogsTest, AnotherQuestionIsDrawnFromTheFirstLineAndAnsweredAlike) {
  bool checked = false;
  Run(Script()
          .Call([&] {
            checked = true;
            // Unlike the Save-changes text at (126, 108), these lines start at (114, 96), with 12
            // pixels between lines.
            const std::string lines[] = {"LAB.VTX was changed elsewhere", "since it was loaded. Replace", "it?"};
            for (int l = 0; l < 3; ++l)
              for (size_t i = 0; i < lines[l].size(); ++i)
                EXPECT_TRUE(GlyphShown(114 + 6 * static_cast<int>(i), 96 + 12 * l, lines[l][i], 15))
                    << "line " << l << " character " << i;
            EXPECT_TRUE(ImageShown(YES_X, BUTTON_Y, artwork.dialogButtonImages[0]));
          })
          .Click(NO_PX, BUTTON_PY));
  // The click on No, queued before the call, gives 'n'.
  EXPECT_EQ(AskQuestion("LAB.VTX was changed elsewhere since it was loaded. Replace it?"), 'n');
  EXPECT_TRUE(checked);
  DumpScreenOnFailure("another-question");
}

// Counts the machine's polls, to tell a loop that waits for the retrace from
// one that spins (which the headless machine lets through, 64 polls a retrace).
class CountingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  // Counts every poll and then lets the headless machine do its usual work, so timing is
  // unchanged.
  void Poll() override {
    ++polls;
    HeadlessPlatform::Poll();
  }
  int polls = 0;
};

TEST_F(DialogsTest, EngineWaitsOneRetracePerPass) {
  const DialogButton button{'k', 10, 20, 30, 20, &artwork.dialogButtonImages[0],
                            &artwork.dialogButtonPressedImages[0]};
  auto counting = std::make_unique<CountingPlatform>(Script().Wait(40).Key('z'));
  // The reference is taken before ownership moves into `machine`, so the count can still be read
  // afterwards.
  CountingPlatform& m = *counting;
  machine = std::move(counting);
  // Services must point at the new machine, or the dialog would poll the old one and nothing would
  // be counted.
  UsePlatform(machine.get());
  RunButtonDialog(1, &button);
  EXPECT_EQ(ReadKey(), 'z');
  // The machine clock reads 42 ticks after the 40-tick wait and the key.
  EXPECT_EQ(m.Now(), 42);
  // A loop that spun would use about 64 polls per retrace, about 2688 in all; fewer than 10 polls
  // per tick shows that each pass waits for the retrace.
  EXPECT_LT(m.polls, 10 * 42) << "a pass polls a few times and then waits for the retrace";
}

}  // namespace
}  // namespace vtx::test
