// The key table, end to end: each key reaches its command, signs matter.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "io/circuit_file.h"
#include "model/circuit.h"
#include "test_support.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"

namespace vtx::test {
namespace {

class CommandKeysTest : public ScenarioTest {};

TEST_F(CommandKeysTest, KeysOfTheSameMagnitudeAreDifferentCommands) {
  static int x0, y0;
  Script s;
  s.Move(101, 50).Key('a').Key('a');
  s.Key(KEY_DELETE);  // -83 deletes the last row
  s.Call([] { EXPECT_EQ(circuit.count, 1); });
  s.Move(200, 200).Call([] { x0 = PointerX(); y0 = PointerY(); });
  s.Key(KEY_LEFT).Call([] { EXPECT_EQ(PointerX(), x0 - 4); EXPECT_EQ(circuit.count, 1); });
  s.Key(KEY_UP).Call([] { EXPECT_EQ(PointerY(), y0 - 4); });
  s.Key(KEY_RIGHT).Key(KEY_DOWN).Call([] { EXPECT_EQ(PointerX(), x0); EXPECT_EQ(PointerY(), y0); });
  s.Key('S').Type("SAVED").Key(KEY_ENTER);  // 83 saves
  s.Call([] { EXPECT_EQ(access("SAVED.VTX", F_OK), 0); EXPECT_EQ(circuit.modified, FALSE_VALUE); });
  s.Key('K');  // 75 kills all (nothing unsaved: no question)
  s.Call([] { EXPECT_EQ(circuit.count, 0); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
}

TEST_F(CommandKeysTest, UnboundKeysOnlyBeep) {
  Script s;
  for (int key : {int{'k'}, 9, -61, -73, int{'!'}, int{'z'}, int{'w'}, int{'j'}, int{'y'}}) s.Key(key);
  s.Key(KEY_ESC);
  Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.beeps, 9);
  EXPECT_EQ(circuit.count, 0);
}

TEST_F(CommandKeysTest, EveryPartKeyAddsItsType) {
  struct Case { int key, type; } cases[] = {
      {'a', AND}, {'A', AND}, {'o', OR}, {'n', NOT}, {'N', NOT_DEMORGAN}, {'b', BUTTON}, {'d', NAND},
      {'D', NAND_DEMORGAN}, {'r', NOR}, {'R', NOR_DEMORGAN}, {'x', XOR}, {'q', LATCH}, {'f', FLIP_FLOP},
      {'e', NODE}, {'c', CLOCK}, {'t', TERMINAL}, {'Q', LATCH}, {'T', TERMINAL}};
  Script s;
  s.Move(300, 300);
  for (const auto& c : cases) s.Key(c.key);
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  ASSERT_EQ(circuit.count, static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(circuit.rows[i].type, cases[i].type) << i;
}

TEST_F(CommandKeysTest, EscWithoutChangesWritesTheBackupAndAsksNothing) {
  WriteFileBytes("IN.VTX", "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  Script s;
  s.Key(KEY_ESC);
  Outcome out = RunProgramOn(s, {"IN"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.beeps, 0);
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
}

TEST_F(CommandKeysTest, CancellingTheExitKeepsTheProgramRunning) {
  struct Case { std::vector<int> answer; } cases[] = {
      {{KEY_ESC}},                       // cancel at the question
      {{'y', KEY_ESC}},                  // yes, then cancel the file dialog
      {{'x', KEY_ESC}},                  // x beeps, then cancel
  };
  for (const auto& c : cases) {
    Script s;
    s.Move(101, 50).Key('a').Key(KEY_CTRL_C);
    for (int k : c.answer) s.Key(k);
    s.Call([] { EXPECT_EQ(circuit.count, 1); });
    s.Key(KEY_ESC).Key('n');  // now leave for real
    Outcome out = RunProgramOn(s);
    EXPECT_EQ(out.status, 0);
  }
}

TEST_F(CommandKeysTest, SaveChangesYesSavesUnderTheChosenNameThenBacksUp) {
  Script s;
  s.Move(101, 50).Key('a').Key(KEY_ESC).Key('Y').Type("MINE").Key(KEY_ENTER);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  EXPECT_EQ(ReadFileBytes("MINE.VTX"), ReadFileBytes("_BACKUP_.VTX"));
  EXPECT_EQ(ReadFileBytes("MINE.VTX").substr(0, 3), "1\r\n");
}

TEST_F(CommandKeysTest, SaveAsOffersTheWholeNameOrNone) {
  // The field holds 28 characters before the extension is added; a name
  // that does not fit is not offered at all, never cut into another name.
  const std::string fits(28, 'f'), tooLong(29, 'g');
  // Z is typed after the offered name; a full field does not take it.
  struct Case { std::string name; std::string saved; } cases[] = {
      {"ABCD.VTX", "ABCDZ.VTX"},
      {"halfadder_alice.vtx", "halfadder_aliceZ.VTX"},
      {fits + ".VTX", fits + ".VTX"},
      {tooLong + ".VTX", "Z.VTX"},
      {".VTX", "Z.VTX"},
      // Offered whole when Enter would not add back the same ending.
      {"lab.abc", "lab.abcZ"},
      {"v1.2.vtx", "v1.2.vtxZ"},
      // Names the save would shorten are not offered.
      {"a,b.VTX", "Z.VTX"},
      {" lead.VTX", "Z.VTX"},
  };
  for (const auto& c : cases) {
    Script s;
    s.Call([&c] { std::strcpy(fileName, c.name.c_str()); });
    s.Key('s').Type("Z").Key(KEY_ENTER).Key(KEY_ESC);
    RunProgramOn(s);
    const std::string& want = c.saved;
    EXPECT_EQ(access(want.c_str(), F_OK), 0) << want;
    unlink(want.c_str());
  }
}

TEST_F(CommandKeysTest, DigitsSetTheClockRateAndTickOnce) {
  WriteFileBytes("C.VTX", "1\r\n11\t300\t300\t-1\t-1\t0\r\n");
  Script s;
  s.Move(500, 400).Down();  // hold a button: only the digits tick
  s.Key('3').Call([] {
    EXPECT_EQ(clocks.clockPeriod, 9);
    EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE);
  });
  s.Key('9').Call([] { EXPECT_EQ(clocks.clockPeriod, 81); EXPECT_EQ(circuit.rows[0].state, FALSE_VALUE); });
  s.Up().Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"C"}).status, 0);
}

TEST_F(CommandKeysTest, UndoTakesBackEachKindOfAction) {
  WriteFileBytes("U.VTX", "2\r\n1\t96\t40\t-1\t-1\t-1\r\n4\t196\t92\t-1\t-1\t0\r\n");
  Script s;
  s.Move(110, 45).Down().Move(150, 85).Up().Key('u');  // drag, undo
  s.Call([] { EXPECT_EQ(circuit.rows[0].x, 96); });
  s.Move(96, 44).Down().Move(204, 100).Up().Key('u');  // wire, undo
  s.Call([] { EXPECT_EQ(circuit.rows[0].inputA, -1); });
  s.Move(204, 100).Down().Up().Key('u');  // button click, undo
  s.Call([] { EXPECT_EQ(circuit.rows[1].state, FALSE_VALUE); });
  s.Move(301, 301).Key('x').Key('u');  // add, undo
  s.Call([] { EXPECT_EQ(circuit.count, 2); });
  s.Key('u');  // redo
  s.Call([] { EXPECT_EQ(circuit.count, 3); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s, {"U"}).status, 0);
}

TEST_F(CommandKeysTest, UndoAfterLoadBringsBackTheEarlierNameAndKnowsItIsUnsaved) {
  WriteFileBytes("ONE.VTX", "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  Script s;
  s.Key('l').Type("ONE").Key(KEY_ENTER);
  s.Call([] { EXPECT_EQ(circuit.count, 1); });
  s.Key('u');
  s.Call([] {
    EXPECT_EQ(circuit.count, 0);
    EXPECT_STREQ(fileName, ".VTX");  // the empty circuit had no file
    // The empty circuit is not what ONE.VTX holds.
    EXPECT_EQ(circuit.modified, TRUE_VALUE);
  });
  s.Key('u');
  s.Call([] {
    EXPECT_EQ(circuit.count, 1);
    EXPECT_STREQ(fileName, "ONE.VTX");
    EXPECT_EQ(circuit.modified, FALSE_VALUE);
  });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
}

TEST_F(CommandKeysTest, CommandLineNames) {
  WriteFileBytes("test.VTX", "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  WriteFileBytes("test.abc", "2\r\n1\t96\t40\t-1\t-1\t-1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  WriteFileBytes("ab.VTX", "3\r\n1\t0\t0\t-1\t-1\t-1\r\n1\t0\t0\t-1\t-1\t-1\r\n1\t0\t0\t-1\t-1\t-1\r\n");
  struct Case { std::vector<std::string> args; int count; const char* name; int beeps; } cases[] = {
      {{"test"}, 1, "test.VTX", 0},
      {{"test.abc"}, 2, "test.abc", 0},
      {{"a", "b", ".VTX"}, 3, "ab.VTX", 0},
      {{"../x.VTX"}, 0, "../x.VTX", 0},  // starts with a full stop: nothing is loaded
      {{"missing"}, 0, "missing.VTX", 1},
  };
  for (const auto& c : cases) {
    Script s;
    s.Key(KEY_ESC);
    Outcome out = RunProgramOn(s, c.args);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(circuit.count, c.count) << c.name;
    EXPECT_STREQ(fileName, c.name);
    EXPECT_EQ(out.beeps, c.beeps) << c.name;
  }
}

TEST_F(CommandKeysTest, BackupThatCannotBeWrittenEndsWithStatus3AndABeep) {
  // A folder named like the backup: no backup can be written, and the end
  // of the program says so.
  mkdir("_BACKUP_.VTX", 0755);
  Script s;
  s.Key(KEY_ESC);
  Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(machine->console, "\nERROR 3: I/O ERROR \n");
  EXPECT_EQ(out.beeps, 1);
}

}  // namespace
}  // namespace vtx::test
