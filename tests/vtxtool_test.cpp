// vtxtool's library parts: the strict circuit-file checker, the naming of
// signals by their labels, truth tables made by clicks, traces made by clock
// ticks, expected tables, the rendered screen and the timing diagram.
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "io/circuit_check.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "shell/program.h"
#include "platform/services.h"
#include "shell/startup.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

using tool::Failure;

// Each line gets a CR LF after it, the last one included, so Lines({"1", "x"}) is "1\r\nx\r\n".
// The checker cases below rely on this: kSmall always ends in those two bytes, and substr can cut
// them off to make a file without a final line end.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

// Examples are found through the source tree, not the working directory, because several tests
// change into a scratch folder first.
std::string ExamplePath(const std::string& name) { return std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name; }

// A BUTTON feeding a NOT, and a LABEL "Hi": the format's own example.
const std::string kSmall = Lines({"3", "4\t100\t52\t-1\t-1\t0", "3\t140\t52\t0\t-1\t-1", "16\t100\t79\t0\t0\t26952"});

// ------------------------------------------------------------ circuit check

TEST(CircuitCheck, AcceptsWhatTheProgramWritesAndReadsAlike) {
  // A second form of the small circuit: every tab becomes a blank and every CR is dropped. The
  // checker must accept this as readily as the CR LF, tab-separated form.
  std::string blanks = kSmall;
  std::replace(blanks.begin(), blanks.end(), '\t', ' ');
  blanks.erase(std::remove(blanks.begin(), blanks.end(), '\r'), blanks.end());
  // Every text here must come back with no problems at all. The list mixes hand-made edge cases
  // with the shipped examples, which are read through the tool's own file reader.
  const std::string cases[] = {
      kSmall,
      blanks,                                      // blanks and bare line feeds
      kSmall.substr(0, kSmall.size() - 2),         // no final line end
      kSmall + "\r\n\r\n",                         // blank lines after the last object
      kSmall + "\x1A",                             // an old editor's end-of-file mark
      "0\r\n",                                     // an empty circuit
      Lines({"1", "3\t0\t0\t0\t-1\t-1"}),           // a NOT fed by its own output
      Lines({"1", "4,12_000,-32768,-1,-1,0"}),     // commas, underscores, the smallest number
      tool::ReadWholeFile(ExamplePath("HALFADD.VTX")),
      tool::ReadWholeFile(ExamplePath("COUNTER4.VTX")),
      tool::ReadWholeFile(ExamplePath("SHIFT4.VTX")),
      tool::ReadWholeFile(ExamplePath("LATCH.VTX")),
  };
  // gtest builds the streamed message only when the expectation fails. problems[0] is therefore
  // read only when the list is known to be non-empty.
  for (const std::string& text : cases) {
    std::vector<CircuitProblem> problems = CheckCircuitText(text);
    EXPECT_TRUE(problems.empty()) << text << "\nfirst problem: line " << problems[0].line << ": "
                                  << problems[0].message;
  }
}

// Each case gives the line of the first problem and a piece of its message. The match uses find,
// so a message such as "type 0 is not an object type" passes even when the real text goes on after
// it.
TEST(CircuitCheck, NamesTheLineAndWhatIsWrong) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"empty", "", 1, "the file is empty"},
      {"count too big", Lines({"501"}), 1, "the number of objects is 501; a circuit holds 0 to 500"},
      {"negative count", Lines({"", "-1"}), 2, "the number of objects is -1"},
      {"no numbers", Lines({"", "hello"}), 2, "no numbers in the file"},
      {"too few rows", Lines({"3", "4 100 52 -1 -1 0"}), 2, "the file ends after 1 of the 3 objects that line 1 announces"},
      {"cut row", Lines({"2", "4 100 52 -1 -1 0", "3 140 52"}), 3, "the file ends after 3 of this object's 6 numbers"},
      {"seven numbers", Lines({"2", "4 100 52 -1 -1 0 9", "3 140 52 0 -1 -1"}), 2, "more than 6 numbers on this line"},
      {"five numbers", Lines({"2", "4 100 52 -1 -1", "3 140 52 0 -1 -1"}), 2, "5 numbers on this line"},
      {"count not alone", Lines({"1 4 100 52 -1 -1 0"}), 1, "the number of objects must stand alone"},
      {"type 17", Lines({"2", "4 100 52 -1 -1 0", "17 140 52 0 -1 -1"}), 3, "type 17 is not an object type (1 to 16)"},
      {"type 0", Lines({"1", "0 100 52 -1 -1 0"}), 2, "type 0 is not an object type"},
      {"reference past the end", Lines({"2", "4 100 52 -1 -1 0", "3 140 52 2 -1 -1"}), 3,
       "input A names object 2: an input holds -1 (unconnected) or an object number from 0 to 1"},
      {"negative reference", Lines({"2", "4 100 52 -1 -1 0", "3 140 52 -5 -1 -1"}), 3, "input A is -5"},
      {"reference to a label", Lines({"2", "16 100 52 0 0 26952", "1 140 52 -1 0 -1"}), 3,
       "input B names object 0, a LABEL on line 2: a label has no output"},
      {"state not a truth value", Lines({"1", "4 100 52 -1 -1 1"}), 2, "state 1 is neither true (-1) nor false (0)"},
      {"number too big", Lines({"1", "4 40000 52 -1 -1 0"}), 2, "x 40000 does not fit 16 bits (-32768 to 32767): it reads as -25536"},
      {"type that wraps to AND", Lines({"1", "65537 0 0 -1 -1 -1"}), 2, "type 65537 does not fit 16 bits"},
      {"numbers after the last object", kSmall + "5\r\n", 5, "numbers after the last object: line 1 announces 3 objects"},
      {"text after the last object", kSmall + "end\r\n", 5, "unexpected character 'e' after the last object"},
      {"letters in a number", Lines({"1", "4 1OO 52 -1 -1 0"}), 2, "unexpected character 'O'"},
      {"end mark inside", Lines({"1", "4 100 \x1A -1 -1 0"}), 2, "a byte 0x1A (end-of-file mark) inside the file reads as y 0"},
      {"binary", std::string("\x89PNG\r\n\x1A\n\0\0", 10), 3, "this is not a circuit file: it holds binary data"},
  };
  // ASSERT rather than EXPECT, because the next two lines read problems[0]. A case that wrongly
  // passes must end the test before that read.
  for (const Case& c : cases) {
    std::vector<CircuitProblem> problems = CheckCircuitText(c.text);
    ASSERT_FALSE(problems.empty()) << c.what;
    EXPECT_EQ(problems[0].line, c.line) << c.what;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.what << ": " << problems[0].message;
  }
}

TEST(CircuitCheck, ReportsEveryBadRowInLineOrderUpToTheLimit) {
  const std::string text = Lines({"4", "17 0 0 -1 -1 0", "3 0 0 0 -1 -1", "4 0 0 -1 -1 5", "3 0 0 9 -1 -1"});
  std::vector<CircuitProblem> problems = CheckCircuitText(text);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[1].line, 3);  // its source is the dropped row
  EXPECT_NE(problems[1].message.find("names object 0 on line 2, which is not an object"), std::string::npos);
  EXPECT_EQ(problems[2].line, 4);
  EXPECT_EQ(problems[3].line, 5);
  EXPECT_EQ(CheckCircuitText(text, 2).size(), 2u);
}

// The checker and the reader agree: a file the checker passes loads exactly
// as written, and whatever the reader would drop or cut is reported. Only a
// state that is not a truth value is reported without the reader changing it.
class CircuitCheckAgreesWithLoadCircuit : public ProgramTest {};

// A random check. HALFADD's rows are mutated in one or two fields, written out as a file, loaded
// by the program's own reader, and checked against CheckCircuitText's verdict on the same text.
TEST_F(CircuitCheckAgreesWithLoadCircuit, OnMutatedHalfAdders) {
  ScratchDir();
  // The example is read with >>, so its count and its six numbers per row must be separated by
  // whitespace. Commas or underscores would stop the stream.
  const std::string model = ReadFileBytes(ExamplePath("HALFADD.VTX"));
  std::vector<std::vector<int>> rows;
  {
    std::istringstream in(model);
    int n;
    in >> n;
    // One six-number vector per object, in file order: type, x, y, input A, input B, state.
    rows.assign(static_cast<size_t>(n), std::vector<int>(6));
    for (auto& row : rows)
      for (int& v : row) in >> v;
  }
  // A fixed seed makes all 400 rounds the same on every run, so a reported file can be reproduced.
  std::mt19937 random(20240);
  // The values include some that are valid in certain fields and wrong in others. For example, -1
  // is a legal unconnected input and a legal state, while 17 and -2 fall outside ranges the
  // checker names.
  const int values[] = {-2, -1, 0, 1, 2, 5, 11, 12, 16, 17, 300};
  int flagged = 0, clean = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::vector<int>> mutated = rows;
    // random() % 2 is 0 or 1, so each round changes one or two fields. The same field may be
    // picked twice.
    const int changes = 1 + static_cast<int>(random() % 2);
    for (int k = 0; k < changes; ++k)
      mutated[random() % mutated.size()][random() % 6] = values[random() % std::size(values)];
    // The text is rebuilt in the program's own layout: the count on its own line, then
    // tab-separated numbers with CR LF. Only the mutated values can make it wrong.
    std::string text = std::to_string(mutated.size()) + "\r\n";
    for (const auto& row : mutated) {
      for (size_t f = 0; f < row.size(); ++f) text += std::to_string(row[f]) + (f + 1 < row.size() ? "\t" : "\r\n");
    }
    WriteFileBytes("m.VTX", text);
    // Each round loads into an emptied circuit, so nothing from the previous round's file can make
    // it look exact.
    ResetCircuit();
    LoadCircuit("m.VTX");
    // "Exact" means the same number of objects and all six fields of every object equal to what
    // was written. Any difference shows the reader dropped, cut or changed something.
    bool exact = circuit.count == static_cast<int>(mutated.size());
    for (int i = 0; exact && i < circuit.count; ++i) {
      const CircuitObject& o = circuit.rows[i];
      const std::vector<int>& r = mutated[static_cast<size_t>(i)];
      exact = o.type == r[0] && o.x == r[1] && o.y == r[2] && o.inputA == r[3] && o.inputB == r[4] && o.state == r[5];
    }
    // A limit of 100 is far above the row count, so every problem in the file is listed, not just
    // the first few.
    const std::vector<CircuitProblem> problems = CheckCircuitText(text, 100);
    // If the reader changed the file, the checker must have said something.
    if (!exact) {
      EXPECT_FALSE(problems.empty()) << "the reader changed this file, the checker passed it:\n" << text;
    } else {
      // If the file loaded as written, the only message allowed is one starting "state ". rfind(…,
      // 0) == 0 tests for that prefix.
      for (const CircuitProblem& p : problems)
        EXPECT_EQ(p.message.rfind("state ", 0), 0u) << "reported, yet loaded as written: " << p.message << "\n" << text;
    }
    (problems.empty() ? clean : flagged) += 1;
  }
  // Both kinds of file were met, so both directions were tried.
  EXPECT_GT(flagged, 50);
  // Both counts must be reached. A run where every file was flagged, or every file was clean,
  // would test only one direction of the agreement.
  EXPECT_GT(clean, 20);
}

// ------------------------------------------------------------------ signals

class VtxtoolSignals : public ProgramTest {
 protected:
  // Adds a LABEL row and gives it up to six bytes of text. Copying stops at the string's end, and
  // the unused bytes stay zero.
  static int AddLabel(int x, int y, const char* text) {
    int row = Add(LABEL, 0, 0, x, y, 0);
    uint8_t bytes[6] = {};
    for (int i = 0; i < 6 && text[i]; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    SetLabelText(circuit.rows[row], bytes);
    return row;
  }
  // Reduces signals to their names, so whole lists can be compared with one vector literal.
  static std::vector<std::string> Names(const std::vector<tool::Signal>& signals) {
    std::vector<std::string> names;
    for (const auto& s : signals) names.push_back(s.name);
    return names;
  }
};

// Each button takes the label to its left and each terminal the label to its right. The label
// "late" lies right of the second button, so that button gets no label and falls back to B2. The
// unlabelled first terminal likewise becomes T1.
TEST_F(VtxtoolSignals, ButtonsTakeTheLabelOnTheirLeftAndTerminalsTheOneOnTheirRight) {
  Add(BUTTON, -1, -1, 40, 100, 0);
  Add(BUTTON, -1, -1, 40, 160, 0);
  Add(TERMINAL, 0, -1, 200, 96, 0);
  Add(TERMINAL, 1, -1, 200, 156, 0);
  AddLabel(28, 103, "A");
  AddLabel(224, 159, "Carry");
  AddLabel(70, 163, "late");  // right of the second button: not its name
  tool::CircuitSignals s = tool::FindSignals();
  EXPECT_EQ(Names(s.buttons), (std::vector<std::string>{"A", "B2"}));
  EXPECT_EQ(Names(s.terminals), (std::vector<std::string>{"T1", "Carry"}));
}

// A label whose middle is 19 rows above the button's middle still names it. The one 28 rows above
// does not, so that button is called B2.
TEST_F(VtxtoolSignals, ALabelJustAboveCountsOneFurtherAwayDoesNot) {
  Add(BUTTON, -1, -1, 20, 120, 0);   // middle at y 128
  AddLabel(16, 103, "Data");          // middle at 109: 19 above
  Add(BUTTON, -1, -1, 20, 220, 0);   // middle at 228
  AddLabel(16, 194, "Far");           // middle at 200: 28 above
  EXPECT_EQ(Names(tool::FindSignals().buttons), (std::vector<std::string>{"Data", "B2"}));
}

// The label at y 102 is level with the second button and only 2 rows from the first. The nearer
// one takes it, leaving the first as B1. The second label reading "A" gets the suffix _2 so that
// both names stay distinct.
TEST_F(VtxtoolSignals, EachLabelNamesOneObjectTheNearestFirst) {
  Add(BUTTON, -1, -1, 40, 112, 0);  // 2 rows below the label's middle... 
  Add(BUTTON, -1, -1, 40, 100, 0);  // ... this one is level with it
  AddLabel(28, 102, "A");
  AddLabel(10, 300, "A");            // a second label reading the same
  Add(BUTTON, -1, -1, 22, 297, 0);
  EXPECT_EQ(Names(tool::FindSignals().buttons), (std::vector<std::string>{"B1", "A", "A_2"}));
}

// The latch's right edge is nearer to label "Q", but terminals are named first, so the terminal
// takes it and the latch falls back to L1.
TEST_F(VtxtoolSignals, TerminalsAreNamedBeforeMemoriesWhateverIsNearer) {
  Add(TERMINAL, -1, -1, 120, 128, 0);
  Add(LATCH, -1, -1, 200, 128, 0);  // right edge at 222: nearer to the label
  AddLabel(230, 131, "Q");
  Add(CLOCK, -1, -1, 20, 200, 0);
  AddLabel(0, 203, "Clk");
  Add(FLIP_FLOP, -1, -1, 300, 300, 0);
  tool::CircuitSignals s = tool::FindSignals();
  EXPECT_EQ(Names(s.terminals), (std::vector<std::string>{"Q"}));
  EXPECT_EQ(Names(s.memories), (std::vector<std::string>{"L1", "FF1"}));
  EXPECT_EQ(Names(s.clocks), (std::vector<std::string>{"Clk"}));
  // With memories included, trace order is clocks, then terminals, then memories. Without them,
  // only the terminals remain.
  EXPECT_EQ(Names(tool::TraceSignals(s, true)), (std::vector<std::string>{"Clk", "Q", "L1", "FF1"}));
  EXPECT_EQ(Names(tool::TraceSignals(s, false)), (std::vector<std::string>{"Q"}));
}

// The label bytes are code page 437. The name becomes UTF-8, while glyphs keeps the raw bytes so
// the program's font can draw them.
TEST_F(VtxtoolSignals, LabelTextInCodePage437) {
  Add(BUTTON, -1, -1, 40, 100, 0);
  AddLabel(10, 103, "\x8E\xE1 x");
  // This label is at the same place as the one above, yet the button still has a single name from
  // the non-empty label.
  AddLabel(10, 103, "");  // an empty label names nothing
  tool::CircuitSignals s = tool::FindSignals();
  ASSERT_EQ(s.buttons.size(), 1u);
  EXPECT_EQ(s.buttons[0].name, "Äß x");
  EXPECT_EQ(s.buttons[0].glyphs, "\x8E\xE1 x");  // drawn with the program's own font
}

// From the expectations: code page 437 bytes 0x80 to 0xFF map to their characters, 0xFF to a
// no-break space, and the control bytes 0x01 and 0x7F to '?'.
TEST(VtxtoolText, CodePage437ToUtf8) {
  EXPECT_EQ(tool::Cp437ToUtf8("Sum"), "Sum");
  EXPECT_EQ(tool::Cp437ToUtf8("\x80\x9A\xB0\xC5\xE0\xEA\xFB\xFE"), "ÇÜ░┼αΩ√■");
  EXPECT_EQ(tool::Cp437ToUtf8("\xFF"), "\u00A0");
  EXPECT_EQ(tool::Cp437ToUtf8("\x01\x7F"), "??");
  // DisplayWidth counts characters, not bytes: "Äß x" is six bytes of UTF-8 but four columns.
  EXPECT_EQ(tool::DisplayWidth("Äß x"), 4u);
  // SameName ignores surrounding blanks and letter case, but the whole name must match, so "Carr"
  // is not "Carry".
  EXPECT_TRUE(tool::SameName(" carry ", "Carry"));
  EXPECT_FALSE(tool::SameName("Carry", "Carr"));
}

// ------------------------------------------------------ tables and traces

class VtxtoolCircuits : public ProgramTest {
 protected:
  // Writes the text to c.VTX in the scratch folder, creating the folder on first use, and opens it
  // with the tool. A refused file ends in the Failure that OpenCircuit throws.
  void Open(const std::string& text) {
    if (scratch.empty()) ScratchDir();
    WriteFileBytes(scratch + "/c.VTX", text);
    tool::OpenCircuit(scratch + "/c.VTX");
  }
  // Keeps one column of a truth table, with each value in its own one-element row, so it compares
  // directly with a nested literal.
  static std::vector<std::vector<uint8_t>> Column(const tool::TruthTable& t, size_t column) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& row : t.rows) out.push_back({row[column]});
    return out;
  }
};

// Rows hold the inputs and then the outputs: A, B, Sum, Carry. They go in counting order with A as
// the high bit, so A=1 B=0 is the third row.
TEST_F(VtxtoolCircuits, HalfAdderTable) {
  tool::OpenCircuit(ExamplePath("HALFADD.VTX"));
  const tool::TruthTable t = tool::BuildTruthTable(tool::FindSignals());
  ASSERT_EQ(t.inputs.size(), 2u);
  EXPECT_EQ(t.inputs[0].name, "A");
  EXPECT_EQ(t.outputs[1].name, "Carry");
  const std::vector<std::vector<uint8_t>> expected = {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 1}};
  EXPECT_EQ(t.rows, expected);
}

// Buttons that must change are clicked in row order. Here the clock button
// is row 0 and the data button row 1; going from C=0 D=1 to C=1 D=0 the
// clock rises while D is still 1, so the flip-flop takes a 1. Clicking D
// first would have stored 0.
TEST_F(VtxtoolCircuits, ButtonsAreClickedInRowOrder) {
  // Rows 0 and 1 are buttons (C and D). Row 2 is a flip-flop whose input A is row 1 and input B
  // row 0, and row 3 is a terminal showing row 2.
  Open(Lines({"4", "4\t40\t100\t-1\t-1\t0", "4\t40\t140\t-1\t-1\t0", "9\t100\t100\t1\t0\t0", "12\t140\t100\t2\t-1\t0"}));
  const tool::TruthTable t = tool::BuildTruthTable(tool::FindSignals());
  // Columns are C, D, output. The third row, {1,0,1}, is the case in the comment above: C rose
  // while D was still 1.
  const std::vector<std::vector<uint8_t>> expected = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  EXPECT_EQ(t.rows, expected);
}

// The latch rows must come from clicks in the documented order, so the held values depend on the
// path between rows and not only on D and E.
TEST_F(VtxtoolCircuits, LatchTableFollowsTheDocumentedOrder) {
  tool::OpenCircuit(ExamplePath("LATCH.VTX"));
  const tool::TruthTable t = tool::BuildTruthTable(tool::FindSignals());
  // D=0 E=0 holds the 0 taken on the way (D cleared while E was still 1);
  // D=1 E=0 holds the 1 taken on the way the same way.
  EXPECT_EQ(Column(t, 2), (std::vector<std::vector<uint8_t>>{{0}, {0}, {1}, {1}}));
}

// Seventeen buttons, 20 apart along x. The table stops at sixteen, which would already be 65536
// rows.
TEST_F(VtxtoolCircuits, AtMostSixteenButtons) {
  std::string text = "17\r\n";
  for (int i = 0; i < 17; ++i) text += "4\t" + std::to_string(20 * i) + "\t100\t-1\t-1\t0\r\n";
  Open(text);
  try {
    tool::BuildTruthTable(tool::FindSignals());
    ADD_FAILURE() << "17 buttons were taken";
  } catch (const Failure& f) {
    // The refusal is a bad-input status, and its message names the count of 17 buttons.
    EXPECT_EQ(f.status, tool::STATUS_BAD_INPUT);
    EXPECT_NE(f.message.find("17 buttons"), std::string::npos) << f.message;
  }
}

// No buttons: the table has exactly one row, holding only the terminal's value.
TEST_F(VtxtoolCircuits, NoButtonsGiveOneRow) {
  Open(Lines({"2", "3\t40\t100\t-1\t-1\t0", "12\t80\t100\t0\t-1\t0"}));
  const tool::TruthTable t = tool::BuildTruthTable(tool::FindSignals());
  EXPECT_EQ(t.rows, (std::vector<std::vector<uint8_t>>{{0}}));  // a NOT without input reads true
}

// The checker's message is prefixed with the path and the line of the problem, as in path:3.
TEST_F(VtxtoolCircuits, OpenRefusesAMalformedFileWithItsLines) {
  try {
    Open(Lines({"2", "4\t40\t100\t-1\t-1\t0", "17\t80\t100\t0\t-1\t0"}));
    ADD_FAILURE() << "opened";
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, tool::STATUS_BAD_INPUT);
    EXPECT_EQ(f.message, scratch + "/c.VTX:3: type 17 is not an object type (1 to 16)");
  }
  try {
    // A missing file reports "cannot read:" followed by the system's error text.
    tool::OpenCircuit(scratch + "/missing.VTX");
    ADD_FAILURE() << "opened";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message, scratch + "/missing.VTX: cannot read: No such file or directory");
  }
}

// The 90-character folder name pushes the path past 78 characters. The file is written as
// HALF,ADD.VTX and opened as half,add.vtx, so the name must be found regardless of case.
TEST_F(VtxtoolCircuits, OpenFindsANameWithoutRegardToCaseAndReadsLongPaths) {
  ScratchDir();
  std::string folder = scratch + "/" + std::string(90, 'd');
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WriteFileBytes(folder + "/HALF,ADD.VTX", ReadFileBytes(ExamplePath("HALFADD.VTX")));
  tool::OpenCircuit(folder + "/half,add.vtx");  // longer than 78 characters, with a comma
  // 12 objects, the same count HALFADD.VTX gives wherever it is read from.
  EXPECT_EQ(circuit.count, 12);
  // fileName keeps only the part before the comma, lower-cased as it was given.
  EXPECT_STREQ(fileName, "half");  // the program's names end at a comma
}

// The callback is given each tick it asked for and returns the next tick it wants. Returning tick
// + 1 visits every tick from 0 to 12, which is 13 samples.
TEST_F(VtxtoolCircuits, CounterTraceCountsUpEverySecondTick) {
  tool::OpenCircuit(ExamplePath("COUNTER4.VTX"));
  const std::vector<tool::Signal> signals = tool::TraceSignals(tool::FindSignals(), false);
  ASSERT_EQ(signals.size(), 4u);
  std::vector<int> counts;
  const bool clocked = tool::RunTrace(signals, 12, {}, [&](uint64_t tick, const std::vector<uint8_t>& v) {
    EXPECT_EQ(tick, counts.size());
    // The four terminals are packed with the first as bit 0. For example, 1, 0, 1, 1 gives 13.
    counts.push_back(v[0] | v[1] << 1 | v[2] << 2 | v[3] << 3);
    return tick + 1;
  });
  // RunTrace reports that the circuit has a clock.
  EXPECT_TRUE(clocked);
  ASSERT_EQ(counts.size(), 13u);
  // The count rises by one every second tick, wrapping at 16. From a start of 13, tick 6 reads (13
  // + 3) % 16 = 0.
  for (size_t t = 0; t < counts.size(); ++t) EXPECT_EQ(counts[t], (counts[0] + static_cast<int>(t) / 2) % 16) << t;

  // Asking for later ticks only: the toggles in between still run.
  tool::OpenCircuit(ExamplePath("COUNTER4.VTX"));
  std::vector<uint64_t> ticks;
  std::vector<int> at;
  // Asking for 0, then 5, then 12 skips calls but not simulation: the values equal those of the
  // full run at the same ticks.
  tool::RunTrace(signals, 12, {}, [&](uint64_t tick, const std::vector<uint8_t>& v) -> uint64_t {
    ticks.push_back(tick);
    at.push_back(v[0] | v[1] << 1 | v[2] << 2 | v[3] << 3);
    return tick == 0 ? 5 : 12;
  });
  EXPECT_EQ(ticks, (std::vector<uint64_t>{0, 5, 12}));
  EXPECT_EQ(at, (std::vector<int>{counts[0], counts[5], counts[12]}));
}

// The half adder has no clock, so RunTrace returns false and every sample equals the first.
TEST_F(VtxtoolCircuits, TraceWithoutAClockRepeatsItsStateAndStopsWhenAsked) {
  tool::OpenCircuit(ExamplePath("HALFADD.VTX"));
  const std::vector<tool::Signal> signals = tool::TraceSignals(tool::FindSignals(), false);
  std::vector<std::vector<uint8_t>> seen;
  EXPECT_FALSE(tool::RunTrace(signals, 5, {}, [&](uint64_t tick, const std::vector<uint8_t>& v) {
    seen.push_back(v);
    return tick + 1;
  }));
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& v : seen) EXPECT_EQ(v, seen[0]);
  int calls = 0;
  tool::RunTrace(signals, 100, {}, [&](uint64_t tick, const std::vector<uint8_t>&) -> uint64_t {
    ++calls;
    // Returning 0, a tick not after the current one, ends the run. Calls at ticks 0, 1, 2 and 3
    // make four.
    return tick < 3 ? tick + 1 : 0;
  });
  EXPECT_EQ(calls, 4);
  // Without a clock, a tick far ahead comes at once (no toggle changes anything).
  std::vector<uint64_t> asked;
  // A trillion ticks would be far too many to step through one by one. Without a clock, the tick
  // asked for arrives at once, with the same values.
  tool::RunTrace(signals, 1000000000000ULL, {}, [&](uint64_t tick, const std::vector<uint8_t>& v) -> uint64_t {
    asked.push_back(tick);
    EXPECT_EQ(v, seen[0]);
    return tick == 0 ? 1000000000000ULL : 0;
  });
  EXPECT_EQ(asked, (std::vector<uint64_t>{0, 1000000000000ULL}));
}

// ---------------------------------------------------------- expected tables

TEST(VtxtoolExpected, ReadsHeadersRowsCommentsAndSeparators) {
  const tool::ExpectedTable a =
      tool::ParseExpected("\xEF\xBB\xBF# a comment\n\nA, B ,\"S,1\",Carry\r\n0,1,1,x\n1,1,0,1\n", "e.csv");
  EXPECT_FALSE(a.trace);
  EXPECT_EQ(a.columns, (std::vector<std::string>{"A", "B", "S,1", "Carry"}));
  EXPECT_EQ(a.headerLine, 3);
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(a.rows[0].line, 4);
  EXPECT_EQ(a.rows[0].values, (std::vector<int8_t>{0, 1, 1, -1}));

  // A first column named Tick, in any case, makes this a trace and is not kept as a column. The
  // semicolon also separates values, and "-" means any value, like x.
  const tool::ExpectedTable b = tool::ParseExpected("Tick;Q0;Q1\n0;1;0\n12;-;1\n", "t.csv");
  EXPECT_TRUE(b.trace);
  EXPECT_EQ(b.columns, (std::vector<std::string>{"Q0", "Q1"}));
  EXPECT_EQ(b.rows[1].tick, 12u);
  EXPECT_EQ(b.rows[1].values, (std::vector<int8_t>{-1, 1}));
}

// Each text must be refused with the bad-input status and exactly this message, including the file
// name and line.
TEST(VtxtoolExpected, RefusesWhatItCannotReadWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "e.csv:1: no header: the first line names the columns"},
      {"# only a comment\n", "e.csv:1: no header: the first line names the columns"},
      {"A,B\n", "e.csv:1: no rows after the header"},
      {"A,B\n0,1\n0\n", "e.csv:3: 1 value, but the header on line 1 names 2 columns"},
      {"A,B\n0,2\n", "e.csv:2: B: \"2\" is not 0, 1 or x (any)"},
      {"A,a\n0,1\n", "e.csv:1: the column a is named twice"},
      {"A,,B\n0,1,1\n", "e.csv:1: column 2 has no name"},
      {"tick,Q\n-1,0\n", "e.csv:2: tick \"-1\" is not a whole number from 0"},
      {"tick\n0\n", "e.csv:1: the header names no signal after tick"},
  };
  // The try must throw. If ParsePresses… ParseExpected returns normally, the case is reported as
  // read.
  for (const Case& c : cases) {
    try {
      tool::ParseExpected(c.text, "e.csv");
      ADD_FAILURE() << "read: " << c.text;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, tool::STATUS_BAD_INPUT);
      EXPECT_EQ(f.message, c.message) << c.text;
    }
  }
}

TEST_F(VtxtoolCircuits, ComparesATruthTableByNames) {
  tool::OpenCircuit(ExamplePath("HALFADD.VTX"));
  // Expected columns are matched to the circuit's inputs and outputs by name, not by position.
  auto compare = [](const char* text) { return tool::CompareWithCircuit(tool::ParseExpected(text, "e.csv")); };
  EXPECT_EQ(compare("A,B,Sum,Carry\n0,0,0,0\n0,1,1,0\n1,0,1,0\n1,1,0,1\n"), "");
  // Any order, any subset of rows and outputs, any case, x for any value.
  EXPECT_EQ(compare("carry,b,a\n1,1,1\n0,0,1\nx,0,0\n"), "");
  // Every wrong output of one row goes into a single message, along with the expected table's
  // line.
  EXPECT_EQ(compare("A,B,Sum,Carry\n0,0,0,0\n1,0,0,1\n"), "A=1 B=0: Sum is 1, expected 0, Carry is 0, expected 1 (e.csv line 3)");
  // Each input must be in the table; a missing one is refused before any row is compared.
  EXPECT_EQ(compare("A,Sum\n0,0\n"), "input B is not in e.csv (inputs: A, B)");
  EXPECT_EQ(compare("A,B,Cout\n0,0,0\n"), "no input or output named Cout (inputs: A, B; outputs: Sum, Carry)");
  // An input must be given; vtxtool check finds the x before grading when
  // the column is an input in every circuit, else it is this circuit's fault.
  EXPECT_EQ(compare("A,B,Sum\nx,0,0\n"), "e.csv:2: input A must be 0 or 1, not x");
}

// Rows need not be in tick order (5 comes after 6), and CLK1 can be checked like any other signal.
TEST_F(VtxtoolCircuits, ComparesATraceAtTheTicksListed) {
  tool::OpenCircuit(ExamplePath("COUNTER4.VTX"));
  // Its state as loaded is 13 (Q3..Q0 = 1101); it counts on every second tick.
  const char* good = "tick,Q0,Q1,Q2,Q3,CLK1\n0,1,0,1,1,1\n2,0,1,1,1,x\n6,0,0,0,0,1\n5,1,1,1,1,0\n";
  EXPECT_EQ(tool::CompareWithCircuit(tool::ParseExpected(good, "t.csv")), "");
  tool::OpenCircuit(ExamplePath("COUNTER4.VTX"));
  const char* bad = "tick,Q3,FF1\n9,1,1\n6,1,0\n";
  EXPECT_EQ(tool::CompareWithCircuit(tool::ParseExpected(bad, "t.csv")), "tick 6: Q3 is 0, expected 1 (t.csv line 3)");
  tool::OpenCircuit(ExamplePath("COUNTER4.VTX"));
  // When a signal is not found, the message lists every signal of the trace, clocks first.
  EXPECT_EQ(tool::CompareWithCircuit(tool::ParseExpected("tick,Q9\n1,1\n", "t.csv")),
            "no signal named Q9 (signals: CLK1, Q0, Q1, Q2, Q3, FF1, FF2, FF3, FF4)");
}

// ------------------------------------------------------------------ pictures

// The rendered screen is the program's own: the program started on the file
// shows exactly these pixels when its main loop has begun.
TEST_F(VtxtoolCircuits, RenderIsTheScreenThatTheProgramShows) {
  // The program runs headless on the file. A scripted call copies its shown page and its four
  // colours, and Esc ends it. The tool's render of the same file must match.
  ScratchDir();
  // Saved with both buttons pressed and the outputs not yet settled: what
  // is shown must be the evaluated circuit.
  WriteFileBytes(scratch + "/BORIS.VTX", ReadFileBytes(ExamplePath("class/BORIS.VTX")));
  std::vector<uint8_t> shown;
  uint32_t colours[4] = {};
  Script script;
  // The call runs within the program's script, so the page it copies is the one the program itself
  // shows.
  script.Call([&] {
    shown.assign(screen.view.shownPage, screen.view.shownPage + SCREEN_WIDTH * SCREEN_HEIGHT);
    std::copy(screen.view.colours, screen.view.colours + 4, colours);
  });
  script.Key(KEY_ESC);
  HeadlessPlatform& program = Run(std::move(script));
  std::string argv0 = std::string(VOLTARIX_BINARY_DIR) + "/voltarix-headless";
  std::string file = "BORIS.VTX";
  // argv holds the program path and the file name, matching the argc of 2 passed below.
  char* argv[] = {argv0.data(), file.data()};
  ASSERT_EQ(RunProgram(2, argv, program), 0) << program.console;
  ASSERT_EQ(shown.size(), static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));

  // The artwork option makes OpenCircuit draw the screen as well as load the circuit.
  tool::OpenCircuit(scratch + "/BORIS.VTX", {.artwork = true});
  EXPECT_EQ(circuit.rows[4].state, FALSE_VALUE);  // Sum of 1 and 1
  EXPECT_EQ(circuit.rows[5].state, TRUE_VALUE);   // Carry
  const uint8_t* page = screen.view.shownPage;
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), page)) << "the pictures differ";
  EXPECT_TRUE(std::equal(colours, colours + 4, screen.view.colours));
  // With no grid requested, this pixel is colour 0. The grid option below turns it into a grid
  // dot.
  EXPECT_EQ(page[SCREEN_WIDTH * 472 + 632], 0);  // no grid

  tool::OpenCircuit(scratch + "/BORIS.VTX", {.artwork = true, .grid = true});
  EXPECT_EQ(screen.view.shownPage[SCREEN_WIDTH * 472 + 632], 2);  // a grid dot in colour 10
  DumpScreenOnFailure("vtxtool-render");
}

class VtxtoolDiagram : public ::testing::Test {
 protected:
  // The screen colours and the font are shared globals. SetUp gives them four distinct test
  // colours and a 'Q' of a single ink dot, so diagram pixels can be counted by colour. TearDown
  // puts the saved values back for later tests.
  void SetUp() override {
    std::copy(screen.view.colours, screen.view.colours + 4, savedColours);
    const uint32_t test[4] = {0x000000, 0x00FF00, 0xFF0000, 0xFFFFFF};
    std::copy(test, test + 4, screen.view.colours);
    savedGlyph = font.glyphs['Q'];
    Glyph& q = font.glyphs['Q'];
    q.width = GLYPH_WIDTH;
    q.height = GLYPH_HEIGHT;
    std::fill(std::begin(q.pixels), std::end(q.pixels), 0);
    q.pixels[0] = 1;  // one dot of ink
  }
  void TearDown() override {
    std::copy(savedColours, savedColours + 4, screen.view.colours);
    font.glyphs['Q'] = savedGlyph;
  }
  // Builds a recording from samples, one per tick, with one signal per value of a sample, each
  // named "Q". totalTicks is the sample count less one. An empty list gives one signal and zero
  // ticks.
  static tool::TraceRecording Recording(std::vector<std::vector<uint8_t>> samples) {
    tool::TraceRecording r;
    r.signals.resize(samples.empty() ? 1 : samples[0].size());
    for (auto& s : r.signals) s.glyphs = "Q";
    r.totalTicks = samples.empty() ? 0 : samples.size() - 1;
    r.samples = std::move(samples);
    return r;
  }
  // Counts the pixels of exactly one RGB value in the picture.
  static size_t CountOf(const tool::Picture& p, uint32_t colour) {
    return static_cast<size_t>(std::count(p.rgb.begin(), p.rgb.end(), colour));
  }
  uint32_t savedColours[4];
  Glyph savedGlyph;
};

TEST_F(VtxtoolDiagram, HighIsGreenLowIsRedInTheScreensColours) {
  const tool::Picture high = tool::DrawTimingDiagram(Recording({{1}, {1}, {1}}));
  ASSERT_EQ(high.rgb.size(), static_cast<size_t>(high.width) * high.height);
  EXPECT_GT(CountOf(high, 0x00FF00), 0u);
  EXPECT_EQ(CountOf(high, 0xFF0000), 0u);
  const tool::Picture low = tool::DrawTimingDiagram(Recording({{0}, {0}, {0}}));
  EXPECT_EQ(CountOf(low, 0x00FF00), 0u);
  EXPECT_GT(CountOf(low, 0xFF0000), 0u);
  // A signal held high for three ticks draws as many green pixels as the same signal held low
  // draws red.
  EXPECT_EQ(CountOf(high, 0x00FF00), CountOf(low, 0xFF0000));  // the same length of line
  // Nothing but the four colours of the screen.
  const tool::Picture both = tool::DrawTimingDiagram(Recording({{1, 0}, {0, 1}, {1, 1}}));
  for (uint32_t c : both.rgb) EXPECT_TRUE(c == 0 || c == 0x00FF00 || c == 0xFF0000 || c == 0xFFFFFF) << std::hex << c;
  // Signal one is high at ticks 0 and 2, signal two at ticks 1 and 2. That makes four high samples
  // against two low, hence twice as many green pixels.
  EXPECT_EQ(CountOf(both, 0x00FF00), CountOf(both, 0xFF0000) * 2);  // four samples high, two low
}

TEST_F(VtxtoolDiagram, OneRowPerSignalAndWiderForMoreTicks) {
  const tool::Picture one = tool::DrawTimingDiagram(Recording({{1}, {0}}));
  const tool::Picture three = tool::DrawTimingDiagram(Recording({{1, 1, 1}, {0, 0, 0}}));
  // The width depends on the ticks, not the signal count. Three signals over the same two ticks
  // only add height.
  EXPECT_EQ(one.width, three.width);
  EXPECT_GT(three.height, one.height);
  std::vector<std::vector<uint8_t>> many(200, std::vector<uint8_t>{0});
  const tool::Picture longer = tool::DrawTimingDiagram(Recording(many));
  EXPECT_GT(longer.width, one.width);
  // The names are written in the program's font: the one ink dot of 'Q' in each row.
  font.glyphs['Q'].pixels[0] = 0;
  const tool::Picture blank = tool::DrawTimingDiagram(Recording({{1, 1, 1}, {0, 0, 0}}));
  EXPECT_EQ(CountOf(three, 0xFFFFFF), CountOf(blank, 0xFFFFFF) + 3);
}

// ---------------------------------------------------------- Verilog export

// Circuits whose meaning depends on the order of evaluation are exported in
// the literal style, for the reason named (the objects and why); the ones
// beside them that are exact keep the structural style.
TEST_F(VtxtoolCircuits, VerilogStructuralStyleOnlyWhereTheOrderDoesNotMatter) {
  // An empty problem means the structural check must find nothing. Otherwise, exactly one problem
  // must contain the given text, and the Verilog must come out in the literal style.
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // empty: exported
  } cases[] = {
      {"a NOT fed by its own output", Lines({"1", "3\t0\t0\t0\t-1\t-1"}),
       "a loop through gates, nodes or latches: object 0 (NOT, line 2) -> object 0: what it settles to depends "
       "on the order of evaluation"},
      {"two NANDs holding each other", Lines({"4", "4\t0\t0\t-1\t-1\t0", "4\t0\t40\t-1\t-1\t0", "5\t60\t0\t0\t3\t0",
                                              "5\t60\t40\t1\t2\t0"}),
       "a loop through gates, nodes or latches: object 3 (NAND, line 5) -> object 2 (NAND, line 4) -> object 3"},
      {"a loop through a latch and a node", Lines({"3", "8\t0\t0\t1\t-1\t0", "10\t40\t0\t2\t-1\t0", "3\t80\t0\t0\t-1\t0"}),
       "a loop through gates, nodes or latches: object 2 (NOT, line 4) -> object 1 (NODE, line 3) -> object 0 "
       "(LATCH L1, line 2) -> object 2"},
      {"a clock through an AND", Lines({"4", "11\t0\t0\t-1\t-1\t0", "4\t0\t40\t-1\t-1\t0", "1\t40\t0\t0\t1\t0",
                                        "9\t80\t0\t-1\t2\t0"}),
       "the clock of object 3 (FLIP_FLOP FF1, line 5) comes from object 2 (AND, line 4): a clock must be a CLOCK, a "
       "BUTTON or another flip-flop's output, directly or through NOT and NODE only"},
      {"a clock from a latch", Lines({"3", "4\t0\t0\t-1\t-1\t0", "8\t40\t0\t-1\t0\t0", "9\t80\t0\t-1\t1\t0"}),
       "the clock of object 2 (FLIP_FLOP FF1, line 4) comes from object 1 (LATCH L1, line 3)"},
      {"two flip-flops clocking each other", Lines({"2", "9\t0\t0\t-1\t1\t0", "9\t40\t0\t-1\t0\t0"}),
       "a ring of flip-flops clocking each other: object 1 (FLIP_FLOP FF2, line 3) -> object 0 (FLIP_FLOP FF1, line "
       "2) -> object 1: which one changes first depends on the order of evaluation"},
      {"data from its own clock", Lines({"3", "11\t0\t0\t-1\t-1\t0", "3\t40\t0\t0\t-1\t0", "9\t80\t0\t1\t0\t0"}),
       "the data of object 2 (FLIP_FLOP FF1, line 4) depends through gates on object 0 (CLOCK CLK1, line 2), which "
       "changes at the same moment as its clock"},
      {"data from another clock", Lines({"3", "11\t0\t0\t-1\t-1\t0", "11\t0\t40\t-1\t-1\t-1", "9\t80\t0\t1\t0\t0"}),
       "the data of object 2 (FLIP_FLOP FF1, line 4) depends through gates on object 1 (CLOCK CLK2, line 3)"},
      {"a ripple stage reading the stage that clocks it",
       Lines({"4", "11\t0\t0\t-1\t-1\t0", "9\t40\t0\t-1\t0\t0", "1\t80\t40\t1\t1\t0", "9\t120\t0\t2\t1\t0"}),
       "the data of object 3 (FLIP_FLOP FF2, line 5) depends through gates on object 1 (FLIP_FLOP FF1, line 3), "
       "which changes at the same moment as its clock"},
      {"a latch's data from its enable's button",
       Lines({"3", "4\t0\t0\t-1\t-1\t0", "3\t40\t40\t0\t-1\t0", "8\t80\t0\t1\t0\t0"}),
       "the data of object 2 (LATCH L1, line 4) depends through gates on object 0 (BUTTON B1, line 2), which changes "
       "at the same moment as its enable"},
      {"a latch enabled through a gate",
       Lines({"4", "4\t0\t0\t-1\t-1\t0", "11\t0\t40\t-1\t-1\t0", "1\t40\t0\t0\t1\t0", "8\t80\t0\t-1\t2\t0"}),
       "the enable of object 3 (LATCH L1, line 5) comes from object 2 (AND, line 4): like a clock, an enable must be"},
      // Exact: exported.
      {"a ripple counter", tool::ReadWholeFile(ExamplePath("COUNTER4.VTX")), ""},
      {"a shift register", tool::ReadWholeFile(ExamplePath("SHIFT4.VTX")), ""},
      {"a latch opened by a button", tool::ReadWholeFile(ExamplePath("LATCH.VTX")), ""},
      {"a second stage reading the clock", Lines({"4", "11\t0\t0\t-1\t-1\t0", "9\t40\t0\t-1\t0\t0", "3\t80\t40\t0\t-1\t0",
                                                  "9\t120\t0\t2\t1\t0"}),
       ""},
      {"a flip-flop clocked through NOT and NODE by a button",
       Lines({"4", "4\t0\t0\t-1\t-1\t0", "3\t40\t40\t0\t-1\t0", "10\t60\t40\t1\t-1\t0", "9\t120\t0\t3\t2\t0"}), ""},
      {"no clock and no enable", Lines({"2", "9\t0\t0\t-1\t-1\t0", "8\t40\t0\t0\t-1\t0"}), ""},
  };
  for (const Case& c : cases) {
    Open(c.text);
    const std::vector<std::string> problems = tool::StructuralProblems();
    // These circuits must pass the structural check. Nothing more is tested for them.
    if (c.problem[0] == '\0') {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.what << (problems.empty() ? ": structural" : ": " + problems[1]);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ":\n" << problems[0];
    // Whenever a structural problem is found, WriteVerilog's output must carry the literal-style
    // marker.
    EXPECT_NE(tool::WriteVerilog("c", "c.VTX", false, 0).find("// Style: literal"), std::string::npos) << c.what;
  }
}

// Each odd label must become a legal, distinct Verilog name while the testbench's header keeps the
// original names.
TEST_F(VtxtoolCircuits, VerilogNamesAreLegalUniqueAndKeepTheirMeaning) {
  // Buttons labelled "1st", "and" and "a b", a terminal "a_b" and a
  // flip-flop "tick": a digit, a keyword, a blank, a clash, a testbench name.
  Open(Lines({"11", "4\t100\t20\t-1\t-1\t0", "4\t100\t60\t-1\t-1\t-1", "4\t100\t100\t-1\t-1\t0",
              "1\t200\t20\t0\t1\t0", "12\t300\t20\t3\t-1\t0", "9\t300\t100\t2\t-1\t0",
              "16\t70\t22\t116\t0\t29489", "16\t70\t62\t100\t0\t28257", "16\t70\t102\t98\t0\t8289",
              "16\t320\t22\t98\t0\t24417", "16\t340\t102\t27491\t0\t26996"}));
  // The circuit must be structural, so the names are tested in the structural export.
  ASSERT_TRUE(tool::StructuralProblems().empty());
  // The module name "4-bit" must itself become legal: "s_4_bit" and the testbench "s_4_bit_tb" are
  // expected.
  const std::string v = tool::WriteVerilog("4-bit", "c.VTX", true, 3);
  // From the expectations: a leading digit gets an "s_" prefix, the keyword "and" a trailing
  // underscore, and a blank becomes an underscore. The terminal that clashes with "a_b" becomes
  // "a_b_2", and the flip-flop "tick" becomes "tick_2".
  for (const char* want : {"module s_4_bit (", "input wire s_1st,", "input wire and_,", "input wire a_b,",
                           "output wire a_b_2", "reg tick_2 = 1'b0;", "assign and_3 = s_1st & and_;",
                           "module s_4_bit_tb;", "$display(\"tick,a_b,tick\");", "dut.tick_2"})
    EXPECT_NE(v.find(want), std::string::npos) << want << "\n" << v;
}

}  // namespace
}  // namespace vtx::test
