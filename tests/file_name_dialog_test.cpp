/*
 * Exercises the file-name dialog through a scripted input queue. Each test makes files in a
 * scratch folder and builds a Script of keys, pointer moves, presses, waits and Call hooks. Ask
 * runs AskFileName on it and returns the name written, or "(no answer)" when the script runs out
 * first. Call hooks run while the dialog is open and read the screen at fixed places in the name
 * list, the text field and the close box. Together the tests pin down the typing limits, the
 * ".VTX" result of a cancel, the sorted 19-row list, and how presses, releases and Shift choose a
 * name.
 */
#include "ui/file_name_dialog.h"

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "display/artwork.h"
#include "display/screen.h"
#include "io/circuit_file.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

// CLOSE_X and CLOSE_Y are the close box's top-left; its hit area reaches 14 columns and 12 rows
// beyond. TEXT_X and TEXT_Y are where the typed line's first character is drawn.
constexpr int CLOSE_X = 412, CLOSE_Y = 42;
constexpr int TEXT_X = 150, TEXT_Y = 296;

// A point inside listed name k (column k div 19, row k mod 19).
int NameX(int k) { return 90 + 60 * (k / 19); }
// Name cells start at x 66 + 60 per column and y 60 + 12 per row, so k = 20 gives (150, 77),
// inside column 1, row 1.
int NameY(int k) { return 65 + 12 * (k % 19); }

class FileNameDialogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    PrepareDialogArtwork();
    ScratchDir();
    ShowPointer(true);  // as the main loop leaves it
  }

  // Resets the services, so beep counts start at zero for each case, and shows the pointer again
  // as SetUp does.
  void FreshServices() {
    ResetServices();
    ShowPointer(true);
  }

  void MakeFiles(const std::vector<std::string>& names) {
    for (const std::string& n : names) WriteFileBytes(n, "0\r\n");
  }

  // Runs the dialog on `script`; "(no answer)" when the script ran out first.
  std::string Ask(Script script) {
    Run(std::move(script));
    char result[FILE_NAME_RESULT_MAX + 1];
    // Filling the buffer with '@' first makes a missing terminator visible to the memchr check
    // below; strnlen stays inside the buffer.
    std::memset(result, '@', sizeof result);
    try {
      AskFileName("Load Circuit File", result);
    } catch (const ScriptExhausted&) {
      return "(no answer)";
    }
    EXPECT_NE(std::memchr(result, '\0', sizeof result), nullptr) << "the result ends inside its buffer";
    return std::string(result, strnlen(result, sizeof result));
  }
};

struct TypingCase {
  const char* name;
  Script script;
  std::string result;
};

TEST_F(FileNameDialogTest, TypedLinesGiveTheirNames) {
  const std::string a28(28, 'a');
  // A cancel returns just ".VTX". The line holds 32 characters, but without a full stop it stops
  // at 28 so ".VTX" still fits: 30 a's give 28 a's plus ".VTX".
  std::vector<TypingCase> cases = {
      {"a name gets .VTX", Script().Type("test\r"), "test.VTX"},
      {"a name with an extension stays as it is", Script().Type("old.cir\r"), "old.cir"},
      {"Enter alone cancels", Script().Key(KEY_ENTER), ".VTX"},
      {"Esc cancels", Script().Key(KEY_ESC), ".VTX"},
      {"Esc after typing cancels", Script().Type("abc").Key(KEY_ESC), ".VTX"},
      {"Backspace drops the last character", Script().Type("ab").Key(KEY_BACKSPACE).Type("c\r"), "ac.VTX"},
      {"Left arrow drops the last character", Script().Type("ab").Key(KEY_LEFT).Type("c\r"), "ac.VTX"},
      {"Backspace on an empty line does nothing", Script().Key(KEY_BACKSPACE).Type("x\r"), "x.VTX"},
      {"keys that are not printable are ignored",
       Script().Type("a").Key(9).Key(KEY_UP).Key(KEY_DELETE).Key(200).Key(127).Type("b\r"), "ab.VTX"},
      {"blanks and commas are kept", Script().Type("a b,c\r"), "a b,c.VTX"},
      {"a 33rd character is ignored, Enter still completes",
       Script().Type("abc." + std::string(28, 'd') + "e\r"), "abc." + std::string(28, 'd')},
      // Without a full stop the line keeps room for all of ".VTX".
      {"no 29th character without a full stop", Script().Type(std::string(30, 'a') + "\r"), a28 + ".VTX"},
      {"a full stop is still taken as the 29th", Script().Type(a28 + ".bcd\r"), a28 + ".bcd"},
      {"after a full stop the line takes 32",
       Script().Type("ab." + std::string(30, 'z') + "\r"), "ab." + std::string(29, 'z')},
      {"rubbing out the full stop brings the limit back",
       Script().Type(a28 + ".b").Key(KEY_BACKSPACE).Key(KEY_BACKSPACE).Type("cc\r"), a28 + ".VTX"},
  };
  // Each script is moved into Ask, so every case's script is used once.
  for (TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshServices();
    EXPECT_EQ(Ask(std::move(c.script)), c.result);
    EXPECT_EQ(Beeps(), 0) << "keys the line does not take are ignored without a sound";
  }
}

TEST_F(FileNameDialogTest, TypedTextShowsInTheField) {
  std::string shown, afterBackspace;
  EXPECT_EQ(Ask(Script()
                    .Type("abc")
                    .Call([&] { shown = TextShown(TEXT_X, TEXT_Y, 3, 15); })
                    .Key(KEY_BACKSPACE)
                    .Type("Z")
                    .Call([&] { afterBackspace = TextShown(TEXT_X, TEXT_Y, 3, 15); })
                    .Key(KEY_ENTER)),
            "abZ.VTX");
  EXPECT_EQ(shown, "abc");
  EXPECT_EQ(afterBackspace, "abZ");
}

TEST_F(FileNameDialogTest, KeysWaitingBeforeTheDialogAreTakenAsTyped) {
  // Keys already queued when the dialog opens become the line's first text and can be edited like
  // typed keys.
  for (char c : std::string("old")) PushKey(c);
  std::string shown;
  EXPECT_EQ(Ask(Script().Call([&] { shown = TextShown(TEXT_X, TEXT_Y, 3, 15); }).Key(KEY_BACKSPACE).Type("ive\r")),
            "olive.VTX");
  EXPECT_EQ(shown, "old");
}

// Names show eight characters padded with blanks, so the empty sixth row reads as eight blanks.
TEST_F(FileNameDialogTest, ListsCircuitFilesSortedDownTheColumns) {
  // Left out: other extensions, hidden names (a result starting with "." is a
  // cancel) and names longer than the 32 characters a result can carry.
  MakeFiles({"ADDER.VTX", "4BIT.VTX", "ZED_1.VTX", "bIG.vtx", "notes.txt", "x.vtxx", ".hidden.vtx", "Vtx",
             "AbcdefghijklmnopqrstuvwxyzAB.vtx", "AbcdefghijklmnopqrstuvwxyzABC.vtx"});
  std::vector<std::string> listed;
  Ask(Script()
          .Call([&] {
            for (int k = 0; k < 6; ++k) listed.push_back(TextShown(72, 60 + 12 * k, 8, 15));
          })
          .Key(KEY_ESC));
  // The first character as the folder has it, the rest small; unsigned byte
  // order puts digits, then capitals, then small letters.
  EXPECT_EQ(listed, (std::vector<std::string>{"4bit    ", "Abcdefgh", "Adder   ", "Zed_1   ", "big     ",
                                              "        "}));
  DumpScreenOnFailure("file-list");
}

TEST_F(FileNameDialogTest, TwentiethNameStartsTheSecondColumn) {
  std::vector<std::string> names;
  // The names run FA to FT. The 19th sits in the last row of column 0, and the 20th opens column 1
  // at x 132.
  for (int i = 0; i < 20; ++i) names.push_back("F" + std::string(1, static_cast<char>('A' + i)) + ".VTX");
  MakeFiles(names);
  std::string nineteenth, twentieth;
  Ask(Script()
          .Call([&] {
            nineteenth = TextShown(72, 60 + 12 * 18, 2, 15);
            twentieth = TextShown(132, 60, 2, 15);
          })
          .Key(KEY_ESC));
  EXPECT_EQ(nineteenth, "Fs");
  EXPECT_EQ(twentieth, "Ft");
}

TEST_F(FileNameDialogTest, ShowsAtMost114Names) {
  std::vector<std::string> names;
  // Six columns of 19 rows give 114 places, so N1000 to N1113 are shown and N1114 is not.
  for (int i = 0; i < 130; ++i) names.push_back("N" + std::to_string(1000 + i) + ".VTX");
  MakeFiles(names);
  std::string last, beyond;
  Ask(Script()
          .Call([&] {
            last = TextShown(72 + 60 * 5, 60 + 12 * 18, 5, 15);
            beyond = TextShown(72 + 60 * 6, 60, 5, 15);
          })
          .Key(KEY_ESC));
  EXPECT_EQ(last, "N1113");
  EXPECT_NE(beyond, "N1114") << "no seventh column";
}

TEST_F(FileNameDialogTest, ListsMatchingFoldersToo) {
  // A folder whose name matches is listed like a file.
  ASSERT_EQ(mkdir("PARTS.VTX", 0755), 0);
  std::string first;
  Ask(Script().Call([&] { first = TextShown(72, 60, 5, 15); }).Key(KEY_ESC));
  EXPECT_EQ(first, "Parts");
}

TEST_F(FileNameDialogTest, ClickingANameGivesItsRealFileName) {
  // A click returns the name as the folder spells it, not the form shown in the list.
  MakeFiles({"ADDER.VTX", "4BIT.VTX", "VeryLongName.vtx", "zz.VtX"});
  // Sorted: 4bit, Adder, Verylong, zz.
  EXPECT_EQ(Ask(Script().Click(NameX(1), NameY(1))), "ADDER.VTX");
  EXPECT_EQ(Ask(Script().Click(NameX(2), NameY(2))), "VeryLongName.vtx");
  EXPECT_EQ(Ask(Script().Click(NameX(3), NameY(3))), "zz.VtX");
  // Typed by hand, a name is what was typed; the file is matched at load.
  EXPECT_EQ(Ask(Script().Type("adder\r")), "adder.VTX");
}

TEST_F(FileNameDialogTest, ControlCharactersInANameShowAsQuestionMarks) {
  MakeFiles({"x\ty\rz.vtx"});
  std::string shown;
  // Control characters are drawn as '?', but the returned name keeps the real bytes.
  EXPECT_EQ(Ask(Script().Call([&] { shown = TextShown(72, 60, 8, 15); }).Click(NameX(0), NameY(0))), "x\ty\rz.vtx");
  EXPECT_EQ(shown, "x?y?z   ");
}

TEST_F(FileNameDialogTest, NamesAlikeInTheirFirstEightCharactersOpenTheirOwnFiles) {
  MakeFiles({"LongNameOne.vtx", "LONGNAMETWO.VTX"});
  std::set<std::string> results;
  std::vector<std::string> shown;
  results.insert(Ask(Script().Call([&] { shown.push_back(TextShown(72, 60, 8, 15)); }).Click(NameX(0), NameY(0))));
  results.insert(Ask(Script().Call([&] { shown.push_back(TextShown(72, 72, 8, 15)); }).Click(NameX(1), NameY(1))));
  EXPECT_EQ(results, (std::set<std::string>{"LongNameOne.vtx", "LONGNAMETWO.VTX"}));
  // Both names show as "Longname", yet each click returns its own file.
  EXPECT_EQ(shown, (std::vector<std::string>{"Longname", "Longname"}));
}

TEST_F(FileNameDialogTest, AClickReplacesTheTypedLine) {
  MakeFiles({"ADDER.VTX"});
  EXPECT_EQ(Ask(Script().Type("zzzz").Click(NameX(0), NameY(0))), "ADDER.VTX");
  // Also keys that were waiting when the dialog opened.
  PushKey('q');
  EXPECT_EQ(Ask(Script().Click(NameX(0), NameY(0))), "ADDER.VTX");
}

TEST_F(FileNameDialogTest, PressAndReleaseMustBeOnTheSameName) {
  MakeFiles({"AAA.VTX", "BBB.VTX"});
  // A press on one name with the release on another chooses nothing. The dialog keeps waiting, so
  // without a typed line the script runs out.
  EXPECT_EQ(Ask(Script().Move(NameX(0), NameY(0)).Down().Move(NameX(1), NameY(1)).Up().Type("x\r")), "x.VTX");
  EXPECT_EQ(Ask(Script().Move(NameX(0), NameY(0)).Down().Move(NameX(1), NameY(1)).Up()), "(no answer)");
  // Shift works as the button.
  EXPECT_EQ(Ask(Script().Move(NameX(1), NameY(1)).ShiftDown().ShiftUp()), "BBB.VTX");
  // A press below the last name chooses nothing.
  EXPECT_EQ(Ask(Script().Click(NameX(2), NameY(2))), "(no answer)");
}

// Shift is the mouse button too; but a Shift held for a capital letter must
// not choose the name under the pointer when it is let go.
TEST_F(FileNameDialogTest, TypingWithShiftOverANameKeepsTheTypedName) {
  MakeFiles({"ADDER.VTX"});
  // A key pressed while Shift is held makes Shift a capital letter rather than a click, both over
  // a name and over the close box.
  EXPECT_EQ(Ask(Script().Move(NameX(0), NameY(0)).ShiftDown().Key('M').ShiftUp().Type("y\r")), "My.VTX");
  EXPECT_EQ(Ask(Script().Move(CLOSE_X + 7, CLOSE_Y + 6).ShiftDown().Key('Q').ShiftUp().Type("\r")), "Q.VTX");
  // A Shift press and release alone is a click.
  EXPECT_EQ(Ask(Script().Move(NameX(0), NameY(0)).ShiftDown().ShiftUp()), "ADDER.VTX");
}

TEST_F(FileNameDialogTest, CursorBlinksEveryTwentyRetraces) {
  std::vector<char> seen;
  auto look = [&] { seen.push_back(GlyphShown(TEXT_X, TEXT_Y, '_', 15) ? '_' : GlyphShown(TEXT_X, TEXT_Y, ' ', 15) ? 'b' : '?'); };
  // The cursor shows at first, is blank after 20 retraces and shows again 24 retraces later.
  Ask(Script().Call(look).Wait(20).Call(look).Wait(24).Call(look).Key(KEY_ESC));
  EXPECT_EQ(seen, (std::vector<char>{'_', 'b', '_'}));
}

TEST_F(FileNameDialogTest, CloseBoxCancelsOnReleaseInside) {
  bool pressedShown = false;
  // The close box shows its pressed image while held, and a release inside cancels even after
  // typing.
  EXPECT_EQ(Ask(Script()
                    .Type("abc")
                    .Move(CLOSE_X + 7, CLOSE_Y + 6)
                    .Down()
                    .Call([&] { pressedShown = ImageShown(CLOSE_X, CLOSE_Y, artwork.closeBoxPressedImage); })
                    .Up()),
            ".VTX");
  EXPECT_TRUE(pressedShown);

  // The hit area's last column and row still count; one more does not.
  EXPECT_EQ(Ask(Script().Click(CLOSE_X + 14, CLOSE_Y + 12)), ".VTX");
  EXPECT_EQ(Ask(Script().Click(CLOSE_X + 15, CLOSE_Y + 6).Type("a\r")), "a.VTX");

  bool normalAgain = false;
  // Moving off before the release restores the normal image and cancels nothing, so typing goes
  // on.
  EXPECT_EQ(Ask(Script()
                    .Move(CLOSE_X + 7, CLOSE_Y + 6)
                    .Down()
                    .Move(CLOSE_X + 40, CLOSE_Y + 6)
                    .Call([&] { normalAgain = ImageShown(CLOSE_X, CLOSE_Y, artwork.closeBoxImage); })
                    .Up()
                    .Type("kept\r")),
            "kept.VTX");
  EXPECT_TRUE(normalAgain);
}

TEST_F(FileNameDialogTest, NameUnderThePointerIsHighlighted) {
  MakeFiles({"AAA.VTX", "BBB.VTX"});
  std::vector<std::string> seen;
  auto look = [&] {
    std::string s;
    for (int k = 0; k < 2; ++k) {
      // A highlighted cell uses colour 5 from its first column to its last pixel at (59, 11) from
      // its corner; other cells stay colour 15.
      const int cx = 66 + 1, cy = 60 + 12 * k + 1;  // the paper of the cell's first column
      s += PixelIs(cx, cy, 5) ? "5" : PixelIs(cx, cy, 15) ? "f" : "?";
      s += PixelIs(66 + 59, 60 + 12 * k + 11, 5) ? "5" : "f";
    }
    // The characters keep their ink.
    s += GlyphShown(72, 72, 'B', PixelIs(67, 73, 5) ? 5 : 15) ? " ink" : " lost";
    seen.push_back(s);
  };
  Ask(Script()
          .Call(look)
          .Move(NameX(1), NameY(1))
          .Call(look)
          .Move(NameX(0), NameY(0))
          .Call(look)
          .Move(400, 250)
          .Call(look)
          .Key(KEY_ESC));
  EXPECT_EQ(seen, (std::vector<std::string>{"ffff ink", "ff55 ink", "55ff ink", "ffff ink"}));
}

TEST_F(FileNameDialogTest, DrawsTheWindowThePromptAndTheField) {
  bool checked = false;
  Ask(Script()
          .Call([&] {
            checked = true;
            const std::string prompt = "File name:";
            for (size_t i = 0; i < prompt.size(); ++i)
              EXPECT_TRUE(GlyphInkShown(78 + 6 * static_cast<int>(i), TEXT_Y, prompt[i])) << "character " << i;
            // The first middle piece lies under the text cursor's cell.
            for (int i = 1; i < 33; ++i) EXPECT_TRUE(ImageShown(150 + 6 * i, 288, artwork.fieldMiddleImage)) << i;
            EXPECT_TRUE(ImageShown(144, 288, artwork.fieldLeftImage));
            EXPECT_TRUE(ImageShown(348, 288, artwork.fieldRightImage));
            EXPECT_EQ(services.shape, artwork.arrowCursor);
            EXPECT_TRUE(PointerVisible());
          })
          .Key(KEY_ESC));
  EXPECT_TRUE(checked);
}

TEST_F(FileNameDialogTest, EmptyFolderStillTakesATypedName) {
  // With no names listed, a press where the first name would be does nothing and typing still
  // works.
  EXPECT_EQ(Ask(Script().Click(NameX(0), NameY(0)).Type("new\r")), "new.VTX");
}

}  // namespace
}  // namespace vtx::test
