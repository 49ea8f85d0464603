// Pressing buttons in traces (--press, the button columns of a tick table),
// long runs that skip what repeats, the faults of an expected table found
// before grading, and the files a circuit may be read from.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/circuit.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

using tool::ButtonPress;
using tool::Failure;

std::string SourcePath(const std::string& path) { return std::string(VOLTARIX_SOURCE_DIR) + "/" + path; }

std::string Csv(const std::string& file, uint64_t ticks, const std::vector<std::string>& presses) {
  tool::OpenCircuit(file);
  const tool::CircuitSignals found = tool::FindSignals();
  std::vector<ButtonPress> all;
  for (const std::string& p : presses)
    for (const ButtonPress& b : tool::ParsePresses(p, found.buttons, ticks)) all.push_back(b);
  const std::vector<tool::Signal> signals = tool::TraceSignals(found, true);
  std::string csv;
  tool::TableWriter writer(&csv, tool::Format::CSV, tool::TraceColumnNames(signals), 1);
  tool::WriteTrace(signals, ticks, all, false, writer, nullptr);
  return csv;
}

class Presses : public ProgramTest {};

// The latch example: D and E buttons (both start at 1), Q follows D while E
// is 1.
TEST_F(Presses, AClickComesBeforeTheClocksAndRowTShowsIt) {
  const std::string latch = SourcePath("examples/LATCH.VTX");
  EXPECT_EQ(Csv(latch, 3, {}), "tick,Q,L1\n0,1,1\n1,1,1\n2,1,1\n3,1,1\n");
  // A press at tick 0 is applied to the circuit as loaded, before row 0.
  EXPECT_EQ(Csv(latch, 2, {"d@0"}), "tick,Q,L1\n0,0,0\n1,0,0\n2,0,0\n");
  // E opened at 1 (closed, Q keeps 1), D cleared at 2, E at 3 lets it through.
  EXPECT_EQ(Csv(latch, 3, {"E@1,3", "D@2"}), "tick,Q,L1\n0,1,1\n1,1,1\n2,1,1\n3,0,0\n");
}

TEST_F(Presses, ButtonsOfOneTickAreClickedInTableOrder) {
  // A flip-flop clocked by button C (row 0) with its data from button D
  // (row 1), both 0: at one tick, C rises before D changes, whatever order
  // the presses are given in, so the flip-flop takes the old 0 ...
  const std::string file = ScratchDir() + "/c.VTX";
  WriteFileBytes(file, "5\r\n4\t40\t100\t-1\t-1\t0\r\n4\t40\t140\t-1\t-1\t0\r\n9\t100\t100\t1\t0\t0\r\n"
                       "16\t20\t102\t0\t0\t67\r\n16\t20\t142\t0\t0\t68\r\n");
  EXPECT_EQ(Csv(file, 1, {"D@1", "C@1"}), "tick,FF1\n0,0\n1,0\n");
  // ... and D pressed a tick earlier is taken.
  EXPECT_EQ(Csv(file, 2, {"D@1", "C@2"}), "tick,FF1\n0,0\n1,0\n2,1\n");
  // The same button twice at one tick is two clicks.
  EXPECT_EQ(Csv(file, 1, {"C@1", "D@0", "C@1"}), "tick,FF1\n0,0\n1,1\n");
}

TEST_F(Presses, NamesAndTicksThatAreWrongAreRefusedWithTheButtons) {
  tool::OpenCircuit(SourcePath("examples/LATCH.VTX"));
  const std::vector<tool::Signal> buttons = tool::FindSignals().buttons;
  EXPECT_EQ(tool::ParsePresses("d@1,4", buttons, 9).size(), 2u);
  struct Case {
    const char* press;
    const char* message;
  } cases[] = {
      {"Z@1", "no button is named \"Z\" (buttons: D, E)"},
      {"Q@1", "Q is a TERMINAL, not a button (buttons: D, E)"},
      {"D", "--press takes NAME@TICK[,TICK...], not \"D\""},
      {"D@", "--press D@: tick \"\" is not a whole number from 0 to 9"},
      {"D@1,,2", "--press D@1,,2: tick \"\" is not a whole number from 0 to 9"},
      {"D@10", "--press D@10: tick \"10\" is not a whole number from 0 to 9"},
      {"D@-1", "--press D@-1: tick \"-1\" is not a whole number from 0 to 9"},
  };
  for (const Case& c : cases) {
    try {
      tool::ParsePresses(c.press, buttons, 9);
      ADD_FAILURE() << c.press << " was accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, 2) << c.press;
      EXPECT_EQ(f.message, c.message) << c.press;
    }
  }
}

// A run that skips repeating stretches ends exactly where a run that visits
// every tick ends, presses or not, on every circuit of the course set.
TEST_F(Presses, SkippingRepeatsEndsWhereEveryTickEnds) {
  const std::string folder = SourcePath("tests/vtxtool/course");
  std::istringstream manifest(ReadFileBytes(folder + "/course.txt"));
  std::string line;
  int circuits = 0;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, press;
    uint64_t ignored;
    words >> file >> ignored;
    std::vector<std::string> presses;
    while (words >> press) presses.push_back(press);
    const uint64_t checkpoints[] = {0, 1, 7, 64, 65, 300, 1000, 4099};
    for (bool withPresses : {false, true}) {
      std::vector<std::vector<Truth>> stepped, skipped;
      for (bool skip : {false, true}) {
        tool::OpenCircuit(folder + "/" + file);
        std::vector<ButtonPress> all;
        if (withPresses)
          for (const std::string& p : presses)
            for (const ButtonPress& b : tool::ParsePresses(p, tool::FindSignals().buttons, 5000)) all.push_back(b);
        tool::TraceRun run(all);
        for (uint64_t t = 0, k = 0; k < std::size(checkpoints); ++t) {
          if (skip) t = checkpoints[k];
          run.RunTo(t, skip);
          if (t != checkpoints[k]) continue;
          std::vector<Truth> states;
          for (int i = 0; i < circuit.count; ++i) states.push_back(circuit.rows[i].state);
          (skip ? skipped : stepped).push_back(states);
          ++k;
        }
      }
      EXPECT_EQ(stepped, skipped) << file << (withPresses ? " with presses" : "");
    }
    ++circuits;
  }
  EXPECT_GT(circuits, 30);
}

// --------------------------------------------------------------- tick tables

TEST_F(Presses, AButtonColumnOfATickTableSetsTheButtonFromItsTickOn) {
  tool::OpenCircuit(SourcePath("examples/LATCH.VTX"));
  auto compare = [](const char* text) {
    tool::OpenCircuit(SourcePath("examples/LATCH.VTX"));
    return tool::CompareWithCircuit(tool::ParseExpected(text, "t.csv"));
  };
  // E shut at 1, D cleared at 2 (the latch holds 1), E opened at 3: Q is 0.
  EXPECT_EQ(compare("tick,E,D,Q\n1,0,x,1\n2,x,0,1\n3,1,x,0\n5,x,x,0\n"), "");
  // A value equal to the button's state is no click.
  EXPECT_EQ(compare("tick,D,E,Q\n0,1,1,1\n4,0,x,0\n"), "");
  // The first difference in time, with the row that expected otherwise.
  EXPECT_EQ(compare("tick,D,Q\n2,0,1\n"), "tick 2: Q is 0, expected 1 (t.csv line 2)");
  EXPECT_EQ(compare("tick,Z\n2,0\n"), "no signal named Z (signals: Q, L1; buttons: D, E)");
}

TEST(ExpectedTables, ContradictionsAndFarTicksAreTheTablesFault) {
  auto why = [](const char* text) {
    try {
      tool::ParseExpected(text, "e.csv");
      return std::string();
    } catch (const Failure& f) {
      return f.message;
    }
  };
  EXPECT_EQ(why("tick,Q,B\n3,1,x\n4,0,1\n3,1,0\n"), "");
  EXPECT_EQ(why("tick,Q,B\n3,1,x\n3,x,1\n3,0,x\n"),
            "e.csv:4: this row contradicts line 2: tick 3, but Q is 0 here and 1 there");
  EXPECT_EQ(why("tick,Q\n1000000000,1\n"), "");
  EXPECT_EQ(why("tick,Q\n1000000001,1\n"), "e.csv:2: tick 1000000001 is beyond the last tick a table may name (1000000000)");
  EXPECT_EQ(why("tick,Q\n99999999999999999999999,1\n"),
            "e.csv:2: tick 99999999999999999999999 is beyond the last tick a table may name (1000000000)");
}

TEST(ExpectedTables, TheCircuitsTellWhichColumnsAreInputs) {
  const tool::ExpectedTable table = tool::ParseExpected("A,B,S\n0,1,1\n1,1,0\n0,1,x\n", "e.csv");
  const tool::ExpectedTable contradicting = tool::ParseExpected("A,B,S\n0,1,1\n1,1,0\n0,1,0\n", "e.csv");
  const tool::ExpectedTable xInA = tool::ParseExpected("A,B,S\nx,1,1\n", "e.csv");
  auto fault = [](const tool::ExpectedTable& t, std::vector<int> asButton, std::vector<int> asOther) {
    tool::ColumnRoles roles;
    roles.circuits = 1;
    roles.asButton = std::move(asButton);
    roles.asOther = std::move(asOther);
    try {
      tool::CheckTruthTable(t, roles);
      return std::string();
    } catch (const tool::ExpectedTableFailure& f) {
      return f.message;
    }
  };
  // A and B buttons everywhere, S a terminal.
  EXPECT_EQ(fault(table, {3, 3, 0}, {0, 0, 3}), "");
  EXPECT_EQ(fault(contradicting, {3, 3, 0}, {0, 0, 3}),
            "e.csv:4: this row contradicts line 2: the same inputs (A=0 B=1), but S is 0 here and 1 there");
  EXPECT_EQ(fault(xInA, {3, 3, 0}, {0, 0, 3}),
            "e.csv:2: input A must be 0 or 1, not x (it is a button in every circuit that has it)");
  // One circuit with a terminal A makes the x that circuit's problem, and
  // A an input as far as contradictions go: no student's file can stop the
  // grading of the others.
  EXPECT_EQ(fault(xInA, {2, 3, 0}, {1, 0, 3}), "");
  // A column no circuit names could be an input: no contradiction claimed.
  EXPECT_EQ(fault(contradicting, {3, 3, 0}, {0, 0, 0}), "");
  // S a button somewhere: it could be an input, so rows differing in S are
  // different inputs.
  EXPECT_EQ(fault(contradicting, {3, 3, 1}, {0, 0, 2}), "");
}

// ------------------------------------------------------------- file kinds

class CircuitFiles : public ProgramTest {};

TEST_F(CircuitFiles, OnlyARegularFileOfAtMostOneMebibyteIsACircuit) {
  const std::string dir = ScratchDir();
  auto problem = [](const std::string& path) {
    try {
      tool::OpenCircuit(path);
      return std::string();
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, 2);
      return f.message;
    }
  };
  ASSERT_EQ(mkfifo("pipe.vtx", 0600), 0);
  EXPECT_EQ(problem("pipe.vtx"), "pipe.vtx: not a circuit file: it is a named pipe (FIFO)");
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir + "/s.vtx";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(problem("s.vtx"), "s.vtx: not a circuit file: it is a socket");
  close(s);
  ASSERT_EQ(symlink("/dev/null", "null.vtx"), 0);
  EXPECT_EQ(problem("null.vtx"), "null.vtx: not a circuit file: it is a character device");

  // Blanks are allowed between numbers, so size alone decides.
  const std::string small = "1\r\n4\t0\t0\t-1\t-1\t0";
  WriteFileBytes("fits.VTX", small + std::string(tool::MAX_CIRCUIT_FILE_BYTES - small.size() - 2, ' ') + "\r\n");
  EXPECT_EQ(problem("fits.VTX"), "");
  WriteFileBytes("big.VTX", small + std::string(tool::MAX_CIRCUIT_FILE_BYTES, ' ') + "\r\n");
  EXPECT_EQ(problem("big.VTX"), "big.VTX: cannot read: more than 1 MiB, too large for a circuit file");
  // An expected table may come through a pipe (a shell's <(...)); it is
  // read up to its own limit.
  EXPECT_EQ(tool::ReadWholeFile("/dev/null"), "");
}

// ------------------------------------------------------------- text escapes

TEST(Escapes, OneLineAndJsonKeepEveryByteRecoverable) {
  EXPECT_EQ(tool::OneLine("a\nb\\c\x01\x7f é\xe9"), "a\\x0Ab\\\\c\\x01\\x7F é\\xE9");
  EXPECT_EQ(tool::JsonString("a\n\"\xe9\xc3\xa9\xed\xa0\x80"), "\"a\\n\\\"\\ufffd\xc3\xa9\\ufffd\\ufffd\\ufffd\"");
  EXPECT_TRUE(tool::IsUtf8("\xf0\x9f\x98\x80 plain"));
  EXPECT_FALSE(tool::IsUtf8("\xc0\xaf"));  // an overlong /
  EXPECT_FALSE(tool::IsUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_EQ(tool::HexBytes("A\xe9"), "41e9");
}

}  // namespace
}  // namespace vtx::test
