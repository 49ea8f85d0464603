// The analyses of the circuit on screen: run on the program's own circuit
// table, set aside and put back around them.
#include "analysis/on_screen.h"

#include <cstring>
#include <memory>

#include "analysis/expected.h"
#include "model/circuit.h"
#include "model/logic.h"

namespace vtx::analysis {

namespace {

// Everything the stimuli of an analysis write (ToggleButton, TickClocks and
// Evaluate change the rows' states, previous states and the evaluator's
// working state), kept for as long as it lives and put back after. The
// circuit is copied whole, its undo snapshot, saved table, selection and
// `modified` with it, so nothing the program holds can come back changed.
class ProgramStateKept {
 public:
  ProgramStateKept()
      : circuitKept(std::make_unique<Circuit>(circuit)), clocksKept(clocks), renumberedKept(rowsRenumbered),
        editsKept(circuitEdits) {
    std::memcpy(fileNameKept, fileName, sizeof fileName);
  }
  ~ProgramStateKept() {
    circuit = *circuitKept;
    clocks = clocksKept;
    rowsRenumbered = renumberedKept;
    circuitEdits = editsKept;  // the table and the evaluator's knowledge of it come back together
    std::memcpy(fileName, fileNameKept, sizeof fileName);
  }
  ProgramStateKept(const ProgramStateKept&) = delete;
  ProgramStateKept& operator=(const ProgramStateKept&) = delete;

 private:
  EvaluatorSetAside evaluator;  // put back last of all, after the circuit
  std::unique_ptr<Circuit> circuitKept;
  ClockRate clocksKept;
  uint32_t renumberedKept;
  uint32_t editsKept;
  char fileNameKept[sizeof fileName];
};

// The circuit's rows as they are, settled the way a loaded file is settled
// when the program (and vtxtool) starts it: every previous state true, then
// Evaluate. So the answers are those vtxtool gives for the circuit saved
// at this moment.
void SettleAsLoaded() {
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
  Evaluate();
}

std::string Title() {
  if (fileName[0] == '.' || fileName[0] == '\0') return "";
  const char* slash = std::strrchr(fileName, '/');
  return slash ? slash + 1 : fileName;
}

}  // namespace

TableOnScreen TableOfCircuitOnScreen(const std::string* expectedText, const std::string& expectedName) {
  TableOnScreen result;
  ProgramStateKept kept;
  SettleAsLoaded();
  const CircuitSignals signals = FindSignals();
  if (signals.buttons.empty() && signals.terminals.empty()) {
    result.message = "the circuit has no BUTTON and no TERMINAL: there is no table";
    return result;
  }
  try {
    result.table = BuildTruthTable(signals);
  } catch (const Failure& f) {
    result.message = f.message;
    return result;
  }
  result.csv = TruthTableText(result.table, Format::CSV);
  if (expectedText) {
    try {
      result.differing = RowsDiffering(ParseExpected(*expectedText, expectedName), result.table);
    } catch (const Failure& f) {
      result.expectedProblem = f.message;
    }
  }
  return result;
}

TraceOnScreen TraceOfCircuitOnScreen(uint64_t ticks) {
  TraceOnScreen result;
  ProgramStateKept kept;
  SettleAsLoaded();
  TraceRecording& recording = result.recording;
  recording.title = Title();
  recording.keptTicks = MAX_VECTOR_DIAGRAM_TICKS;
  const std::vector<Signal> signals = TraceSignals(FindSignals(), false);
  TableWriter writer(&result.csv, Format::CSV, TraceColumnNames(signals), 1, {std::to_string(ticks).size()});
  WriteTrace(signals, ticks, {}, false, writer, &recording);
  result.diagram = DrawTimingDiagram(recording);
  return result;
}

VectorPicture PictureOnScreen(const ScreenArea& area) {
  VectorPicture picture = ScreenVectors(area);
  picture.title = Title();
  return picture;
}

}  // namespace vtx::analysis
