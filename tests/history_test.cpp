// The history on Ctrl+Z and Ctrl+Y, and the quick save on Ctrl+S, as a user
// meets them: whole-program runs on input scripts, looking at the circuit
// between keys and at what is left on disk.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/circuit.h"
#include "model/undo.h"
#include "platform/headless.h"
#include "test_support.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

// One AND gate at (100, 100).
const std::string kOne = "1\r\n1\t100\t100\t-1\t-1\t0\r\n";
// A button at (100, 52); (110, 60) lies on its body.
const std::string kButton = "1\r\n4\t100\t52\t-1\t-1\t0\r\n";

class HistoryTest : public ScenarioTest {
 protected:
  // Appends the circuit's row count at this moment of the script.
  Script& NoteCount(Script& s) {
    return s.Call([this] { counts.push_back(circuit.count); });
  }
  // Remembers the beeps so far; BeepsSinceMark() gives the ones after it.
  Script& MarkBeeps(Script& s) {
    return s.Call([this] { mark = services.beepCount; });
  }
  Script& NoteBeepsSinceMark(Script& s) {
    return s.Call([this] { beeps.push_back(services.beepCount - mark); });
  }
  std::vector<int> counts;
  std::vector<int> beeps;
  int mark = 0;
};

// A press and release the main loop sees as such.
Script& Press(Script& s, int x, int y) { return s.Move(x, y).Down().Wait(4).Up().Wait(4); }

// Adds `n` AND gates, one key each, so the history holds n + 1 versions.
Script& AddGates(Script& s, int n) {
  s.Move(301, 301);
  for (int i = 0; i < n; ++i) s.Key('a');
  return s;
}

TEST_F(HistoryTest, WalksAHundredStepsBackAndForwardAndBeepsPastEitherEnd) {
  // 105 additions: the oldest versions fall out of the ring, the last 100
  // steps stay.
  Script s;
  AddGates(s, 105);
  for (int i = 0; i < HISTORY_STEPS; ++i) NoteCount(s.Key(KEY_CTRL_Z));
  MarkBeeps(s).Key(KEY_CTRL_Z);
  NoteBeepsSinceMark(NoteCount(s));
  for (int i = 0; i < HISTORY_STEPS; ++i) NoteCount(s.Key(KEY_CTRL_Y));
  MarkBeeps(s).Key(KEY_CTRL_Y);
  NoteBeepsSinceMark(NoteCount(s));
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_GE(HISTORY_STEPS, 100);
  ASSERT_EQ(counts.size(), 2u * HISTORY_STEPS + 2);
  for (int i = 0; i < HISTORY_STEPS; ++i) {
    EXPECT_EQ(counts[i], 104 - i) << "back " << i + 1;
    EXPECT_EQ(counts[HISTORY_STEPS + 1 + i], 6 + i) << "forward " << i + 1;
  }
  EXPECT_EQ(counts[HISTORY_STEPS], 5);            // the oldest version kept
  EXPECT_EQ(counts[2 * HISTORY_STEPS + 1], 105);  // the newest
  EXPECT_EQ(beeps, (std::vector<int>{1, 1}));
}

TEST_F(HistoryTest, BothEndsBeepRightAfterStartUp) {
  Script s;
  for (int key : {KEY_CTRL_Z, KEY_CTRL_Y}) {
    MarkBeeps(s).Key(key);
    NoteBeepsSinceMark(NoteCount(s));
  }
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(beeps, (std::vector<int>{1, 1}));
  EXPECT_EQ(counts, (std::vector<int>{0, 0}));
}

// After one gate is added, each action below changes nothing the history
// keeps: one Ctrl+Z then takes the gate away, and a second one beeps.
TEST_F(HistoryTest, ACommandOrGestureThatChangesNothingIsNoStep) {
  struct Case {
    const char* name;
    void (*act)(Script&);
  } cases[] = {
      {"click on the gate without moving it", [](Script& s) { Press(s, 110, 108); }},
      {"a selection box around the gate", [](Script& s) { s.Move(80, 80).Down().Move(160, 160).Wait(4).Up().Wait(4); }},
      {"Invert with nothing selected", [](Script& s) { s.Key('v'); }},
      {"the grid", [](Script& s) { s.Key('g').Key('g'); }},
      {"clock rate, then clock ticks", [](Script& s) { s.Key('1').Wait(40); }},
      {"an unbound key", [](Script& s) { s.Key('k'); }},
      {"Save As", [](Script& s) { s.Key('s').Wait(4).Type("SAVED").Key(KEY_ENTER).Wait(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counts.clear();
    beeps.clear();
    Script s;
    s.Move(101, 101).Key('a').Wait(4);
    c.act(s);
    NoteCount(s.Key(KEY_CTRL_Z));
    MarkBeeps(s).Key(KEY_CTRL_Z);
    NoteBeepsSinceMark(NoteCount(s));
    s.Key(KEY_ESC).Key('n');
    EXPECT_EQ(RunProgramOn(s).status, 0);
    EXPECT_EQ(counts, (std::vector<int>{0, 0}));
    EXPECT_EQ(beeps, (std::vector<int>{1}));
  }
}

TEST_F(HistoryTest, ClockTicksAloneMakeNoStepsButAClickOnAButtonIsOne) {
  WriteFileBytes("B.VTX", kButton);
  std::vector<Truth> states;
  auto noteState = [&](Script& s) { s.Call([&] { states.push_back(circuit.rows[0].state); }); };
  Script s;
  s.Move(301, 301).Key('c').Key('1').Wait(60);  // a clock toggling every pass
  Press(s, 110, 60);                            // the button on
  noteState(s);
  s.Key(KEY_CTRL_Z);
  noteState(s);
  NoteCount(s);
  s.Key(KEY_CTRL_Z);
  NoteCount(s);
  MarkBeeps(s).Key(KEY_CTRL_Z);
  NoteBeepsSinceMark(s);
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"B"}).status, 0);
  EXPECT_EQ(states, (std::vector<Truth>{TRUE_VALUE, FALSE_VALUE}));
  EXPECT_EQ(counts, (std::vector<int>{2, 1}));  // the click, then the clock: two steps
  EXPECT_EQ(beeps, (std::vector<int>{1}));
}

TEST_F(HistoryTest, ANewChangeAfterSteppingBackDropsTheStepsAhead) {
  std::vector<int> lastTypes;
  Script s;
  s.Move(301, 301).Key('a').Key('o').Key(KEY_CTRL_Z);  // AND only
  s.Key('x');                                           // AND, XOR: the OR is gone for good
  MarkBeeps(s).Key(KEY_CTRL_Y);
  NoteBeepsSinceMark(s);
  s.Call([&] { lastTypes.push_back(circuit.rows[circuit.count - 1].type); });
  NoteCount(s);
  NoteCount(s.Key(KEY_CTRL_Z));
  NoteCount(s.Key(KEY_CTRL_Z));
  NoteCount(s.Key(KEY_CTRL_Y));
  s.Key(KEY_CTRL_Y).Call([&] { lastTypes.push_back(circuit.rows[circuit.count - 1].type); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(beeps, (std::vector<int>{1}));
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 1}));
  EXPECT_EQ(lastTypes, (std::vector<int>{XOR, XOR}));
}

TEST_F(HistoryTest, UKeepsItsOneLevelSwapAndIsAStepItself) {
  // The history: empty, AND, AND+OR, then u (AND), then u again (AND+OR).
  std::vector<int> undoCounts;
  auto noteUndo = [&](Script& s) { s.Call([&] { undoCounts.push_back(circuit.undo.count); }); };
  Script s;
  s.Move(301, 301).Key('a').Key('o');
  NoteCount(s.Key('u'));
  NoteCount(s.Key('u'));
  noteUndo(s);
  NoteCount(s.Key(KEY_CTRL_Z));  // takes back the second u
  NoteCount(s.Key(KEY_CTRL_Z));  // takes back the first u
  NoteCount(s.Key(KEY_CTRL_Z));  // takes back the OR
  NoteCount(s.Key(KEY_CTRL_Y));
  noteUndo(s);                   // Ctrl+Z and Ctrl+Y left u's snapshot alone
  NoteCount(s.Key('u'));         // u swaps with that snapshot, as always
  NoteCount(s.Key('u'));
  NoteCount(s.Key(KEY_CTRL_Z));  // the second u was a step
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
  EXPECT_EQ(undoCounts, (std::vector<int>{1, 1}));
}

TEST_F(HistoryTest, StepsBringBackTheFileNameAndKnowWhatIsSaved) {
  WriteFileBytes("X.VTX", kOne);
  std::vector<std::string> names;
  std::vector<Truth> modified;
  auto note = [&](Script& s) {
    s.Call([&] {
      names.push_back(fileName);
      modified.push_back(circuit.modified);
    });
  };
  Script s;
  s.Move(301, 301).Key('a').Key('l').Wait(4).Key('n').Wait(4).Type("X").Key(KEY_ENTER).Wait(8);  // Load, not saving the gate
  note(s);
  s.Key('o');
  note(s);
  note(s.Key(KEY_CTRL_Z));  // the loaded table: nothing unsaved
  note(s.Key(KEY_CTRL_Z));  // before the load: the start's name, unsaved
  NoteCount(s);
  note(s.Key(KEY_CTRL_Y));
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"X.VTX", "X.VTX", "X.VTX", ".VTX", "X.VTX"}));
  EXPECT_EQ(modified, (std::vector<Truth>{FALSE_VALUE, TRUE_VALUE, FALSE_VALUE, TRUE_VALUE, FALSE_VALUE}));
  EXPECT_EQ(counts, (std::vector<int>{1}));  // the gate added before the load is back
}

// ---- Ctrl+S ----

TEST_F(HistoryTest, CtrlSSavesTheCurrentFileAtOnceWhenThereIsOne) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* existing;  // file there before the run, nullptr none
    const char* saved;     // file Ctrl+S must write
  } cases[] = {
      {"a loaded file", {"W"}, "W.VTX", "W.VTX"},
      {"a name on the command line whose file does not exist yet", {"fresh"}, nullptr, "fresh.VTX"},
      {"a long name given whole", {"halfadder_alice.vtx"}, "halfadder_alice.vtx", "halfadder_alice.vtx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(c.saved);
    if (c.existing) WriteFileBytes(c.existing, kOne);
    Truth modified = TRUE_VALUE;
    Script s;
    s.Move(301, 301).Key('a').Key(KEY_CTRL_S).Wait(4);
    s.Call([&] { modified = circuit.modified; });
    // No dialog took these keys: an OR is added, and it is unsaved.
    s.Key('o').Wait(4);
    NoteCount(s);
    ExitAnsweringNo(s);
    counts.clear();
    Outcome out = RunProgramOn(s, c.args);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.beeps, c.existing ? 0 : 1);  // the start's load of a missing file beeps
    EXPECT_EQ(modified, FALSE_VALUE);
    EXPECT_EQ(counts, (std::vector<int>{c.existing ? 3 : 2}));
    EXPECT_EQ(ReadFileBytes(c.saved).substr(0, 3), c.existing ? "2\r\n" : "1\r\n");
  }
}

TEST_F(HistoryTest, CtrlSWithoutACurrentNameIsSaveAs) {
  Script s;
  s.Move(301, 301).Key('a').Key(KEY_CTRL_S).Wait(4).Type("NEW").Key(KEY_ENTER).Wait(8);
  s.Call([] {
    EXPECT_STREQ(fileName, "NEW.VTX");
    EXPECT_EQ(circuit.modified, FALSE_VALUE);
  });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(ReadFileBytes("NEW.VTX"), ReadFileBytes("_BACKUP_.VTX"));
  EXPECT_EQ(ReadFileBytes("NEW.VTX").substr(0, 3), "1\r\n");
}

TEST_F(HistoryTest, AFailedQuickSaveBeepsKeepsModifiedAndTheFile) {
  WriteFileBytes("RO.VTX", kOne);
  chmod("RO.VTX", 0444);
  Truth modified = FALSE_VALUE;
  Script s;
  s.Move(301, 301).Key('a');
  MarkBeeps(s).Key(KEY_CTRL_S).Wait(4);
  NoteBeepsSinceMark(s).Call([&] { modified = circuit.modified; });
  s.Key('o').Wait(4);
  NoteCount(s);  // no dialog is open
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s, {"RO"}).status, 0);
  EXPECT_EQ(beeps, (std::vector<int>{1}));
  EXPECT_EQ(modified, TRUE_VALUE);
  EXPECT_EQ(counts, (std::vector<int>{3}));
  EXPECT_EQ(ReadFileBytes("RO.VTX"), kOne);
}

TEST_F(HistoryTest, ANameTheFileSystemWouldGetCutIsNeverSavedCut) {
  // A comma ends a name for the file system, so "lab 3, v2.vtx" handed over
  // as a name would write "lab 3". The file that was loaded is saved back
  // whole; a name that names no file yet opens Save As, where Esc writes
  // nothing.
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"lab 3, v2.vtx", true}, {"new, v2.vtx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists) WriteFileBytes(c.name, kOne);
    Truth modified = TRUE_VALUE;
    Script s;
    s.Move(301, 301).Key('a').Key(KEY_CTRL_S).Wait(4);
    if (!c.exists) s.Key(KEY_ESC).Wait(4);  // Save As opened: cancel it
    s.Call([&] { modified = circuit.modified; });
    if (c.exists) s.Key(KEY_ESC); else ExitAnsweringNo(s);
    EXPECT_EQ(RunProgramOn(s, {c.name}).status, 0);
    EXPECT_EQ(modified, c.exists ? FALSE_VALUE : TRUE_VALUE);
    if (c.exists) {
      EXPECT_EQ(ReadFileBytes(c.name).substr(0, 3), "2\r\n");
    }
    const std::set<std::string> left = c.exists ? std::set<std::string>{c.name, "_BACKUP_.VTX"}
                                                : std::set<std::string>{"_BACKUP_.VTX"};
    EXPECT_EQ(Listing(), left);
    unlink(c.name);
    unlink("_BACKUP_.VTX");
  }
}

// While a label is typed, Ctrl+Z and Ctrl+S are characters like any other.
TEST_F(HistoryTest, LabelTypingTakesTheKeysAsCharacters) {
  uint8_t text[6] = {};
  Script s;
  s.Move(301, 301).Key('"').Wait(4).Key(KEY_CTRL_Z).Key(KEY_CTRL_S).Type("AB").Key(KEY_ENTER).Wait(4);
  NoteCount(s).Call([&] { GetLabelText(circuit.rows[0], text); });
  NoteCount(s.Key(KEY_CTRL_Z));  // the label as a whole is one step
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(std::vector<uint8_t>(text, text + 6), (std::vector<uint8_t>{26, 19, 'A', 'B', 0, 0}));
  EXPECT_EQ(counts, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace vtx::test
