// The truth table and trace of the circuit on screen (the browser page's
// analyses): the program mid-session is left exactly as it was, and the
// answers are vtxtool's for the circuit saved at that moment.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/on_screen.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/services.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

std::string ExamplePath(const std::string& name) { return std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name; }

// Everything of the program that an analysis could disturb and that can be
// compared byte for byte.
struct ProgramMemory {
  Circuit table;
  char name[sizeof fileName];
  ClockRate rate;
  uint32_t renumbered;

  static std::unique_ptr<ProgramMemory> Now() {
    auto m = std::make_unique<ProgramMemory>();
    std::memcpy(&m->table, &circuit, sizeof circuit);
    std::memcpy(m->name, fileName, sizeof fileName);
    m->rate = clocks;
    m->renumbered = rowsRenumbered;
    return m;
  }
  bool operator==(const ProgramMemory& o) const {
    return std::memcmp(&table, &o.table, sizeof table) == 0 && std::memcmp(name, o.name, sizeof name) == 0 &&
           rate.clockPeriod == o.rate.clockPeriod && rate.clockCountdown == o.rate.clockCountdown &&
           renumbered == o.renumbered;
  }
};

// What standard output receives while `run` runs.
std::string CaptureStdout(const std::function<void()>& run, const std::string& file) {
  std::fflush(stdout);
  const int kept = dup(1);
  const int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  dup2(fd, 1);
  close(fd);
  run();
  std::fflush(stdout);
  dup2(kept, 1);
  close(kept);
  return ReadFileBytes(file);
}

std::vector<uint32_t> ReadPngRgb(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  std::vector<uint32_t> rgb(bytes.size() / 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  return rgb;
}

class AnalysisOnScreen : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetExecutablePath((std::string(VOLTARIX_BINARY_DIR) + "/vtxtool").c_str());  // the artwork beside it
    ScratchDir();
  }

  // The program some way into a session with the example `name`: the clock
  // has run and its countdown stands half-way, a button has been clicked,
  // an object moved (so the undo snapshot, the history and `modified` hold
  // something of their own).
  void StartSession(const std::string& name) {
    WriteFileBytes(scratch + "/" + name, ReadFileBytes(ExamplePath(name)));
    tool::OpenCircuit(scratch + "/" + name, {.artwork = true});
    SetClockPeriod(4);
    for (int pass = 0; pass < 29; ++pass) CountClockPass();
    for (int i = circuit.count - 1; i >= 0; --i)
      if (circuit.rows[i].type == BUTTON) {
        ToggleButton(i);
        break;
      }
    SaveUndo();
    circuit.rows[circuit.count - 1].x += 6;
    circuit.modified = TRUE_VALUE;
    RecordHistory();
    CountClockPass();
  }

  // What the program goes on to do: the clock runs, a button is clicked,
  // the history is stepped back.
  void GoOn() {
    for (int pass = 0; pass < 37; ++pass) CountClockPass();
    for (int i = 0; i < circuit.count; ++i)
      if (circuit.rows[i].type == BUTTON) {
        ToggleButton(i);
        break;
      }
    if (StepHistory(-1)) Evaluate();
    for (int pass = 0; pass < 11; ++pass) CountClockPass();
  }
};

TEST_F(AnalysisOnScreen, LeavesTheRunningProgramAsItWas) {
  const std::string expected = ReadFileBytes(ExamplePath("class/halfadder.csv"));
  for (const std::string name : {"HALFADD.VTX", "COUNTER4.VTX"}) {
    SCOPED_TRACE(name);
    StartSession(name);
    GoOn();
    const auto undisturbed = ProgramMemory::Now();

    StartSession(name);
    const auto before = ProgramMemory::Now();
    // The session's buttons are not those the table ends with (all true).
    const analysis::TableOnScreen table = analysis::TableOfCircuitOnScreen(&expected, "halfadder.csv");
    EXPECT_TRUE(*ProgramMemory::Now() == *before) << "the table changed the program";
    // (An odd number of ticks: 32 would bring the counter round to where it was.)
    const analysis::TraceOnScreen trace = analysis::TraceOfCircuitOnScreen(37);
    EXPECT_TRUE(*ProgramMemory::Now() == *before) << "the trace changed the program";
    EXPECT_FALSE(trace.csv.empty());
    // The evaluator's memory of the circuit is put back too: what the
    // program does next goes exactly as it would have gone.
    GoOn();
    EXPECT_TRUE(*ProgramMemory::Now() == *undisturbed) << "the program went on differently";
  }
}

TEST_F(AnalysisOnScreen, AnswersAsVtxtoolDoesForTheCircuitSavedAtThatMoment) {
  for (const std::string name : {"HALFADD.VTX", "COUNTER4.VTX"}) {
    SCOPED_TRACE(name);
    StartSession(name);
    const analysis::TableOnScreen table = analysis::TableOfCircuitOnScreen();
    const analysis::TraceOnScreen trace = analysis::TraceOfCircuitOnScreen(32);
    SaveCircuit(name.c_str());  // into the scratch folder, over the copy
    const std::string path = scratch + "/" + name;

    EXPECT_EQ(table.message, "");
    const std::string vtxtoolTable = CaptureStdout(
        [&] { EXPECT_EQ(tool::TableCommand({path, "--format", "csv"}), 0); }, scratch + "/table.out");
    EXPECT_EQ(table.csv, vtxtoolTable);
    const std::string png = scratch + "/trace.png";
    const std::string vtxtoolTrace = CaptureStdout(
        [&] {
          EXPECT_EQ(tool::TraceCommand({path, "--ticks", "32", "--format", "csv", "--png", png, "--scale", "1"}), 0);
        },
        scratch + "/trace.out");
    EXPECT_EQ(trace.csv, vtxtoolTrace);
    int width = 0, height = 0;
    const std::vector<uint32_t> drawn = ReadPngRgb(png, &width, &height);
    EXPECT_EQ(width, trace.diagram.width);
    EXPECT_EQ(height, trace.diagram.height);
    EXPECT_TRUE(drawn == trace.diagram.rgb) << "the diagrams differ";
  }
  // The half adder's table whatever state it is in.
  StartSession("HALFADD.VTX");
  EXPECT_EQ(analysis::TableOfCircuitOnScreen().csv, "A,B,Sum,Carry\n0,0,0,0\n0,1,1,0\n1,0,1,0\n1,1,0,1\n");
}

TEST_F(AnalysisOnScreen, MarksTheRowsAnExpectedTableGivesOtherwise) {
  StartSession("HALFADD.VTX");
  struct Case {
    const char* what;
    std::string expected;
    std::vector<bool> differing;
    const char* problem;
  } cases[] = {
      {"all agree", ReadFileBytes(ExamplePath("class/halfadder.csv")), {false, false, false, false}, ""},
      {"an OR's table, in another order, names in another case",
       "b;a;carry;sum\n1;1;1;1\n0;1;0;1\n1;0;0;1\n", {false, false, false, true}, ""},
      {"x is any value", "A,B,Sum,Carry\n1,1,x,0\n0,0,1,x\n", {true, false, false, true}, ""},
      {"an output not named", "A,B,Sum,Cout\n0,0,0,0\n", {}, "no input or output named Cout (inputs: A, B; outputs: Sum, Carry)"},
      {"an input left out", "A,Sum\n0,0\n", {}, "input B is not in expected.csv (inputs: A, B)"},
      {"a trace", "tick,Sum\n0,0\n", {}, "expected.csv is a trace (its first column is tick), not a truth table"},
      {"unreadable", "A,B,Sum\n0,0\n", {}, "expected.csv:2: 2 values, but the header on line 1 names 3 columns"},
      {"an input as x", "A,B,Sum\nx,0,0\n", {}, "expected.csv:2: input A must be 0 or 1, not x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const analysis::TableOnScreen table = analysis::TableOfCircuitOnScreen(&c.expected, "expected.csv");
    EXPECT_EQ(table.differing, c.differing);
    EXPECT_EQ(table.expectedProblem, c.problem);
    EXPECT_EQ(table.table.rows.size(), 4u);  // the table itself is shown all the same
  }
}

TEST_F(AnalysisOnScreen, SaysWhyThereIsNoTable) {
  for (int i = 0; i < 17; ++i) Add(BUTTON, -1, -1, 100, 20 * i, FALSE_VALUE);
  const analysis::TableOnScreen tooMany = analysis::TableOfCircuitOnScreen();
  EXPECT_EQ(tooMany.message, "the circuit has 17 buttons; a truth table takes at most 16 (65536 rows)");
  EXPECT_EQ(tooMany.csv, "");
  EXPECT_EQ(circuit.count, 17);

  ResetCircuit();
  Add(NOT, -1, -1, 100, 100);
  EXPECT_EQ(analysis::TableOfCircuitOnScreen().message, "the circuit has no BUTTON and no TERMINAL: there is no table");
}

}  // namespace
}  // namespace vtx::test
