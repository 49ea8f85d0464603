// Routes a user takes that once lost or misplaced work: each runs the whole
// program in-process on an input script, as voltarix-headless does, and
// looks at what is left on disk.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

#include "model/circuit.h"
#include "platform/headless.h"
#include "test_support.h"
#include "platform/services.h"

namespace vtx::test {
namespace {

// One AND gate, and three rows (a button driving a NOT, and a label).
const std::string kOne = "1\r\n1\t100\t100\t-1\t-1\t0\r\n";
const std::string kThree = "3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n";

// The first listed name of the file dialog, and the "Caution!" buttons.
constexpr int LISTED_X = 80, LISTED_Y = 65;
constexpr int NO_X = 195, BUTTON_Y = 162;


std::string Cwd() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class KeepingWorkTest : public ScenarioTest {};

// ---- A press held as a dialog opens is no press ----

TEST_F(KeepingWorkTest, ShiftOfACapitalOverAListedNameChoosesNoFile) {
  struct Case {
    const char* name;
    bool viaQuestion;  // Save As reached by a capital Y at "Save changes?"
  } cases[] = {{"Shift+S", false}, {"capital Y at the question", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("VICTIM.VTX", kThree);
    Script s;
    s.Move(301, 301).Key('a').Move(LISTED_X, LISTED_Y).Wait(4);
    if (c.viaQuestion) s.Key(KEY_ESC).Wait(4);
    s.ShiftDown().Key(c.viaQuestion ? 'Y' : 'S').Wait(6).ShiftUp().Wait(6);
    s.Type("MINE").Key(KEY_ENTER).Wait(4);
    if (!c.viaQuestion) s.Key(KEY_ESC);
    Outcome out = RunProgramOn(s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(ReadFileBytes("VICTIM.VTX"), kThree);
    EXPECT_EQ(ReadFileBytes("MINE.VTX").substr(0, 3), "1\r\n");
    unlink("MINE.VTX");
  }
}

TEST_F(KeepingWorkTest, EscDuringADragThenReleaseOverNoDiscardsNothing) {
  WriteFileBytes("W.VTX", kOne);
  bool stillRunning = false;
  Script s;
  // Dragging the gate (so the circuit is modified) to where No will show;
  // Esc there, then the release.
  s.Move(110, 108).Down().Move(150, 150).Move(NO_X, BUTTON_Y).Wait(4);
  s.Key(KEY_ESC).Wait(4).Up().Wait(8);
  s.Key(KEY_ESC).Wait(4);  // the question is still open: cancel it
  s.Call([&] { stillRunning = circuit.modified == TRUE_VALUE; });
  s.Key(KEY_ESC).Key('y').Wait(4).Key(KEY_ENTER).Wait(4);  // save over W.VTX this time
  Outcome out = RunProgramOn(s, {"W"});
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(stillRunning);
  EXPECT_NE(ReadFileBytes("W.VTX"), kOne);  // the moved gate was saved
  EXPECT_EQ(ReadFileBytes("W.VTX"), ReadFileBytes("_BACKUP_.VTX"));
}

// ---- "Yes, save" that fails stops the command ----

TEST_F(KeepingWorkTest, AFailedSaveAtTheQuestionStopsEveryCommandThatAsked) {
  struct Case {
    const char* name;
    int key;
  } cases[] = {{"Kill All", 'K'}, {"Load", 'l'}, {"Exit", KEY_ESC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("W.VTX", kThree);
    int beeps = -1;
    Truth modified = FALSE_VALUE;
    int count = -1;
    Script s;
    s.Move(301, 301).Key('a').Wait(4);
    s.Call([&] { beeps = services.beepCount; });
    // Yes, then a name in a folder that does not exist: the save fails.
    s.Key(c.key).Wait(4).Key('y').Wait(4);
    for (int i = 0; i < 4; ++i) s.Key(KEY_BACKSPACE);
    s.Type("nosuch/X").Key(KEY_ENTER).Wait(8);
    s.Call([&] {
      beeps = services.beepCount - beeps;
      modified = circuit.modified;
      count = circuit.count;
    });
    s.Key(KEY_ESC).Key('n');
    Outcome out = RunProgramOn(s, {"W"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(modified, TRUE_VALUE);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ReadFileBytes("W.VTX"), kThree);
    EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX").substr(0, 3), "4\r\n");
  }
}

// ---- A write-protected file is never replaced ----

TEST_F(KeepingWorkTest, AWriteProtectedFileIsNeverReplaced) {
  WriteFileBytes("RO.VTX", kThree);
  chmod("RO.VTX", 0444);
  int beeps = -1;
  Truth modified = FALSE_VALUE;
  Script s;
  s.Move(301, 301).Key('a').Wait(4);
  s.Call([&] { beeps = services.beepCount; });
  s.Key('s').Wait(4).Key(KEY_ENTER).Wait(8);  // the offered name is RO
  s.Call([&] {
    beeps = services.beepCount - beeps;
    modified = circuit.modified;
  });
  s.Key(KEY_ESC).Key('n');
  Outcome out = RunProgramOn(s, {"RO"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(modified, TRUE_VALUE);
  EXPECT_EQ(ReadFileBytes("RO.VTX"), kThree);
  struct stat st;
  ASSERT_EQ(stat("RO.VTX", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(KeepingWorkTest, AWriteProtectedBackupEndsWithStatus3AndStays) {
  WriteFileBytes("_BACKUP_.VTX", kThree);
  chmod("_BACKUP_.VTX", 0444);
  Outcome out = RunProgramOn(Script{}.Move(301, 301).Key('a').Key(KEY_ESC).Key('n'));
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(machine->console, "\nERROR 3: I/O ERROR \n");
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), kThree);
  EXPECT_FALSE(Exists("_BACKUP_.BAK"));
}

// ---- A refused load keeps the current name ----

TEST_F(KeepingWorkTest, ARefusedLoadKeepsTheNameSoSaveAsWritesTheCurrentFile) {
  WriteFileBytes("A.VTX", kOne);
  const std::string big = "501\r\n" + kOne.substr(3);
  WriteFileBytes("BIG.VTX", big);
  Script s;
  s.Key('l').Wait(4).Type("BIG").Key(KEY_ENTER).Wait(8);
  s.Call([] {
    EXPECT_STREQ(fileName, "A.VTX");
    EXPECT_EQ(services.beepCount, 1);
  });
  s.Move(301, 301).Key('a').Key('s').Wait(4).Key(KEY_ENTER).Wait(8).Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"A"}).status, 0);
  EXPECT_EQ(ReadFileBytes("BIG.VTX"), big);
  EXPECT_EQ(ReadFileBytes("A.VTX").substr(0, 3), "2\r\n");
}

// ---- Save As makes the saved file current, and offers its whole name ----

TEST_F(KeepingWorkTest, SaveAsMakesTheSavedFileTheOneTheQuestionOffers) {
  WriteFileBytes("A.VTX", kOne);
  Script s;
  s.Move(301, 301).Key('a').Key('s').Wait(4);
  for (int i = 0; i < 4; ++i) s.Key(KEY_BACKSPACE);
  s.Type("B").Key(KEY_ENTER).Wait(8);
  s.Call([] {
    EXPECT_STREQ(fileName, "B.VTX");
    EXPECT_EQ(circuit.modified, FALSE_VALUE);
  });
  s.Move(401, 301).Key('o').Key(KEY_ESC).Wait(4).Key('y').Wait(4).Key(KEY_ENTER).Wait(8);
  EXPECT_EQ(RunProgramOn(s, {"A"}).status, 0);
  EXPECT_EQ(ReadFileBytes("A.VTX"), kOne);
  EXPECT_EQ(ReadFileBytes("B.VTX").substr(0, 3), "3\r\n");
}

TEST_F(KeepingWorkTest, SaveAsAndEnterSavesOverTheLongNamedFileItself) {
  WriteFileBytes("halfadder_alice.vtx", kOne);
  Script s;
  s.Move(301, 301).Key('a').Key('s').Wait(4).Key(KEY_ENTER).Wait(8).Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"halfadder_alice.vtx"}).status, 0);
  EXPECT_EQ(ReadFileBytes("halfadder_alice.vtx").substr(0, 3), "2\r\n");
  EXPECT_EQ(Listing(), (std::set<std::string>{"halfadder_alice.vtx", "_BACKUP_.VTX"}));
}

// ---- Paths on the command line ----

TEST_F(KeepingWorkTest, APathOnTheCommandLineIsLoadedAndWorkedBeside) {
  mkdir("lab3", 0755);
  mkdir("My Circuits", 0755);
  mkdir("here", 0755);
  const std::string root = Cwd();
  struct Case {
    std::string arg;     // as a file manager or a shell passes it
    std::string start;   // the folder the program is started in
    std::string folder;  // the file's folder
    std::string file;    // its name
  } cases[] = {
      {"./adder.vtx", "lab3", "lab3", "adder.vtx"},
      {"../lab3/adder.vtx", "here", "lab3", "adder.vtx"},
      {root + "/My Circuits/lab 3.vtx", "here", "My Circuits", "lab 3.vtx"},
      {"My Circuits/" + std::string(60, 'w') + " long name, with a comma.vtx", ".", "My Circuits",
       std::string(60, 'w') + " long name, with a comma.vtx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::string file = root + "/" + c.folder + "/" + c.file;
    WriteFileBytes(file, kThree);
    ASSERT_EQ(chdir((root + "/" + c.start).c_str()), 0);
    std::string workedIn, name;
    int count = -1;
    Script s;
    s.Call([&] {
      workedIn = Cwd();
      name = fileName;
      count = circuit.count;
    });
    // Save As and Enter: the offered name is the file's own.
    s.Move(301, 301).Key('a').Key('s').Wait(4).Key(KEY_ENTER).Wait(8);
    ExitAnsweringNo(s);  // the question comes only when nothing was saved
    Outcome out = RunProgramOn(s, {c.arg});
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.beeps, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(name, c.file);
    EXPECT_EQ(workedIn, root + "/" + c.folder);
    // A name too long for the field is not offered: Enter then saves nothing.
    EXPECT_EQ(ReadFileBytes(file).substr(0, 3), c.file.size() <= 28 + 4 ? "4\r\n" : "3\r\n");
    EXPECT_EQ(ReadFileBytes(root + "/" + c.folder + "/_BACKUP_.VTX").substr(0, 3), "4\r\n");
    EXPECT_FALSE(Exists(root + "/" + c.start + "/_BACKUP_.VTX") && c.start != c.folder);
    unlink((root + "/" + c.folder + "/_BACKUP_.VTX").c_str());
    unlink((root + "/" + c.folder + "/_BACKUP_.BAK").c_str());
  }
  EXPECT_EQ(Listing("here"), std::set<std::string>{});
}

// ---- Undo knows what is saved ----

TEST_F(KeepingWorkTest, UndoOfDeletingEverythingStillAsksBeforeExit) {
  bool asked = false;
  Script s;
  s.Move(301, 301).Key('a').Move(401, 301).Key('o').Wait(4);
  s.Move(250, 250).Down().Move(450, 350).Up().Wait(4);  // select both
  s.Key(KEY_DELETE).Wait(4);
  s.Call([] { EXPECT_EQ(circuit.modified, FALSE_VALUE); });  // empty, nothing to lose
  s.Key('u').Wait(4);
  s.Key(KEY_ESC).Wait(4).Key(KEY_ESC).Wait(4);  // the question comes: cancel it
  s.Call([&] { asked = circuit.count == 2 && circuit.modified == TRUE_VALUE; });
  s.Key(KEY_ESC).Key('y').Wait(4).Type("KEPT").Key(KEY_ENTER).Wait(8);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(ReadFileBytes("KEPT.VTX").substr(0, 3), "2\r\n");
}

TEST_F(KeepingWorkTest, UndoOfALoadBringsBackItsFileNameSoSaveAsWritesThatFile) {
  WriteFileBytes("A.VTX", kOne);
  WriteFileBytes("X.VTX", kThree);
  Script s;
  s.Key('l').Wait(4).Type("X").Key(KEY_ENTER).Wait(8);
  s.Key('u').Wait(4);
  s.Call([] {
    EXPECT_STREQ(fileName, "A.VTX");
    EXPECT_EQ(circuit.count, 1);
    EXPECT_EQ(circuit.modified, TRUE_VALUE);  // X.VTX is the file last loaded
  });
  s.Key('s').Wait(4).Key(KEY_ENTER).Wait(8).Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"A"}).status, 0);
  EXPECT_EQ(ReadFileBytes("X.VTX"), kThree);
  EXPECT_EQ(ReadFileBytes("A.VTX").substr(0, 3), "1\r\n");
}

TEST_F(KeepingWorkTest, UndoBackToTheSavedCircuitIsSavedAgain) {
  WriteFileBytes("A.VTX", kOne);
  Script s;
  s.Move(301, 301).Key('a').Key('u').Wait(4);
  s.Call([] { EXPECT_EQ(circuit.modified, FALSE_VALUE); });
  s.Key('u').Wait(4);
  s.Call([] { EXPECT_EQ(circuit.modified, TRUE_VALUE); });
  s.Key('s').Wait(4).Key(KEY_ENTER).Wait(8);
  s.Key('u').Wait(4);  // back to one gate, which is no longer what A.VTX holds
  s.Call([] { EXPECT_EQ(circuit.modified, TRUE_VALUE); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s, {"A"}).status, 0);
  EXPECT_EQ(ReadFileBytes("A.VTX").substr(0, 3), "2\r\n");
}

// ---- The previous backup survives one more exit ----

TEST_F(KeepingWorkTest, ThePreviousBackupIsKeptAsBak) {
  // The first session's work is given up with No; the next, empty session
  // ends at once. The work is still in _BACKUP_.BAK.
  Outcome first = RunProgramOn(ExitAnsweringNo(Script{}.Move(301, 301).Key('a').Key('o')));
  EXPECT_EQ(first.status, 0);
  const std::string work = ReadFileBytes("_BACKUP_.VTX");
  EXPECT_EQ(work.substr(0, 3), "2\r\n");
  ResetCircuit();
  EXPECT_EQ(RunProgramOn(Script{}.Key(KEY_ESC)).status, 0);
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), "0\r\n");
  EXPECT_EQ(ReadFileBytes("_BACKUP_.BAK"), work);
}

// ---- A refused Duplicate leaves the selection as it was ----

TEST_F(KeepingWorkTest, ARefusedDuplicateLeavesTheSelectionForDelete) {
  std::string rows = "260\r\n";
  for (int i = 0; i < 260; ++i) rows += "1\t200\t200\t-1\t-1\t0\r\n";
  WriteFileBytes("MANY.VTX", rows);
  int beeps = -1;
  Script s;
  s.Move(150, 150).Down().Move(300, 300).Up().Wait(4);  // select all 260
  s.Call([&] { beeps = services.beepCount; });
  s.Key(KEY_ENTER).Wait(4);  // 520 rows would not fit
  s.Call([&] {
    EXPECT_EQ(services.beepCount - beeps, 1);
    EXPECT_EQ(circuit.count, 260);
    for (int i = 0; i < circuit.count; ++i) EXPECT_TRUE(circuit.rows[i].selected) << i;
  });
  s.Key(KEY_DELETE).Wait(4);
  s.Call([] { EXPECT_EQ(circuit.count, 0); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"MANY"}).status, 0);
  EXPECT_EQ(ReadFileBytes("MANY.VTX"), rows);
}

// ---- A press that closes a menu starts where it is pressed ----

TEST_F(KeepingWorkTest, APressThatClosesAMenuActsWhereItIsPressed) {
  // A button at (300, 300); (310, 308) lies on its body.
  WriteFileBytes("B.VTX", "1\r\n4\t300\t300\t-1\t-1\t0\r\n");
  Script s;
  s.Click(20, 5).Wait(4);  // File menu open
  s.Move(310, 308).Wait(4).Down().Wait(4).Up().Wait(4);
  s.Call([] { EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE); });  // the press switched it on
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"B"}).status, 0);
}

// ---- States in files other than -1 and 0 read as true ----

TEST_F(KeepingWorkTest, AHandEditedOneMakesAButtonThatSwitchesOff) {
  WriteFileBytes("ONE.VTX", "3\r\n4\t300\t300\t-1\t-1\t1\r\n3\t340\t300\t0\t-1\t5\r\n16\t100\t79\t1\t0\t1\r\n");
  Script s;
  s.Call([] {
    EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE);
    EXPECT_EQ(circuit.rows[2].state, 1);  // a label's text stays as it is
  });
  s.Move(310, 308).Down().Up().Wait(4);
  s.Call([] {
    EXPECT_EQ(circuit.rows[0].state, FALSE_VALUE);
    EXPECT_EQ(circuit.rows[1].state, TRUE_VALUE);  // the NOT follows
  });
  s.Key('s').Wait(4).Key(KEY_ENTER).Wait(8).Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"ONE"}).status, 0);
  EXPECT_EQ(ReadFileBytes("ONE.VTX"), "3\r\n4\t300\t300\t-1\t-1\t0\r\n3\t340\t300\t0\t-1\t-1\r\n16\t100\t79\t1\t0\t1\r\n");
}

// ---- The scripted runner ----

TEST_F(KeepingWorkTest, ScriptTextIsTypedAsCodePage437) {
  Script s;
  std::string error;
  ASSERT_TRUE(s.Parse("move 301 301\nkey 34\ntype µé½\nkey 13\nkey 27\nkey 110\n", error)) << error;
  EXPECT_EQ(RunProgramOn(s).status, 0);
  ASSERT_EQ(circuit.count, 1);
  uint8_t text[6];
  GetLabelText(circuit.rows[0], text);
  EXPECT_EQ(text[0], 230);  // µ
  EXPECT_EQ(text[1], 130);  // é
  EXPECT_EQ(text[2], 171);  // ½
  for (const char* bad : {"type \xff\n", "type \xc3\n", "type \xe2\x82\xac\n"}) {  // not UTF-8; € has no code
    Script t;
    EXPECT_FALSE(t.Parse(bad, error)) << bad;
    EXPECT_EQ(error.rfind("line 1: type", 0), 0u) << error;
  }
}

TEST_F(KeepingWorkTest, SnapshotsDrawThePointerWhereTheProgramSeesIt) {
  Script s;
  std::string error;
  // The program keeps the pointer at x 638 at most.
  ASSERT_TRUE(s.Parse("move 639 100\nsnapshot beyond.png\nmove 638 100\nsnapshot edge.png\n"
                      "move 600 100\nsnapshot inside.png\nkey 27\n",
                      error))
      << error;
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(ReadFileBytes("beyond.png"), ReadFileBytes("edge.png"));
  EXPECT_NE(ReadFileBytes("edge.png"), ReadFileBytes("inside.png"));
}

}  // namespace
}  // namespace vtx::test
