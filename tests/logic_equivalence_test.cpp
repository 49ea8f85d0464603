// The fast evaluation against the reference algorithm on many generated
// circuits: every state and previous state equal after every step.
#include <cstring>
#include <random>

#include "io/circuit_file.h"
#include "model/logic.h"
#include "model/undo.h"
#include "reference_logic.h"
#include "platform/services.h"
#include "ui/editing.h"
#include "test_support.h"

namespace vtx::test {
namespace {

class LogicEquivalenceTest : public ProgramTest {};

const int kTypes[] = {AND, OR, NOT, BUTTON, NAND, NOR, XOR, LATCH, FLIP_FLOP, NODE, CLOCK, TERMINAL,
                      NAND_DEMORGAN, NOR_DEMORGAN, NOT_DEMORGAN, LABEL};

void Generate(std::mt19937& rng, int count, int feedbackPercent) {
  ResetCircuit();
  std::uniform_int_distribution<int> type(0, 15), coin(0, 99), state(0, 1);
  for (int i = 0; i < count; ++i) {
    int t = kTypes[type(rng)];
    auto source = [&]() -> int {
      int r = coin(rng);
      if (r < 10) return -1;
      if (r < 10 + feedbackPercent) return std::uniform_int_distribution<int>(0, count - 1)(rng);
      return i == 0 ? -1 : std::uniform_int_distribution<int>(0, i - 1)(rng);
    };
    Add(t, source(), source(), 0, 0, state(rng) ? TRUE_VALUE : FALSE_VALUE);
  }
  for (int i = 0; i < count; ++i) {  // no row may name a LABEL as its source
    CircuitObject& o = circuit.rows[i];
    if (o.type == LABEL) continue;
    if (o.inputA >= 0 && circuit.rows[o.inputA].type == LABEL) o.inputA = -1;
    if (o.inputB >= 0 && circuit.rows[o.inputB].type == LABEL) o.inputB = -1;
  }
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
}

bool SameColumns(const Circuit& a, const Circuit& b, std::string& where) {
  for (int i = 0; i < a.count; ++i) {
    if (a.rows[i].state != b.rows[i].state || a.previousState[i] != b.previousState[i]) {
      where = "row " + std::to_string(i) + " type " + std::to_string(a.rows[i].type);
      return false;
    }
  }
  return true;
}

TEST_F(LogicEquivalenceTest, RandomCircuitsStimuliAndFeedbackMatchTheReference) {
  std::mt19937 rng(20261212);
  static Circuit expected;
  for (int trial = 0; trial < 300; ++trial) {
    const int count = std::uniform_int_distribution<int>(1, trial < 250 ? 40 : 300)(rng);
    const int feedback = std::uniform_int_distribution<int>(0, 40)(rng);
    Generate(rng, count, feedback);
    expected = circuit;
    std::swap(circuit, expected);
    reference::Evaluate();
    std::swap(circuit, expected);
    Evaluate();
    std::string where;
    ASSERT_TRUE(SameColumns(circuit, expected, where)) << "trial " << trial << " first evaluate, " << where;
    for (int step = 0; step < 12; ++step) {
      int action = std::uniform_int_distribution<int>(0, 3)(rng);
      int row = std::uniform_int_distribution<int>(0, count - 1)(rng);
      if (action == 3) {
        // A state changed from outside with no evaluation (as a load or an
        // undo leaves it): both sides see the same column afterwards.
        Truth v = std::uniform_int_distribution<int>(0, 1)(rng) ? TRUE_VALUE : FALSE_VALUE;
        if (circuit.rows[row].type != LABEL) circuit.rows[row].state = expected.rows[row].state = v;
        AnnounceEdit();
        continue;
      }
      std::swap(circuit, expected);
      if (action == 0) reference::TickClocks();
      else if (action == 1 && circuit.rows[row].type == BUTTON) reference::ToggleButton(row);
      else reference::Evaluate();
      std::swap(circuit, expected);
      if (action == 0) TickClocks();
      else if (action == 1 && circuit.rows[row].type == BUTTON) ToggleButton(row);
      else Evaluate();
      ASSERT_TRUE(SameColumns(circuit, expected, where))
          << "trial " << trial << " step " << step << " action " << action << ", " << where;
    }
  }
}

// The evaluation keeps what it learnt about the table between calls; these
// are the edits that change the table under it. Each is made to the circuit
// with the program's own operations, the result copied to the reference's
// table, and then both evaluate.
enum Edit {
  REWIRE, INVERT, DEMORGAN, ADD, DELETE, TAKE_UNDO, UNDO, RELOAD, RESTART, HISTORY_BACK, HISTORY_FORWARD, EDIT_COUNT
};
const char* const kEditNames[EDIT_COUNT] = {"rewire", "invert", "DeMorgan", "add", "delete",
                                            "take an undo snapshot", "undo", "reload", "restart",
                                            "step back", "step forward"};

void SelectSome(std::mt19937& rng) {
  std::uniform_int_distribution<int> coin(0, 2);
  for (int i = 0; i < circuit.count; ++i) circuit.rows[i].selected = coin(rng) == 0 ? TRUE_VALUE : FALSE_VALUE;
  circuit.selectionBox = {0, 0, 200, 200};
}

// A source for an input: any row but a LABEL, or none.
int16_t SomeSource(std::mt19937& rng) {
  if (circuit.count == 0) return -1;
  int r = std::uniform_int_distribution<int>(-1, circuit.count - 1)(rng);
  return r >= 0 && circuit.rows[r].type == LABEL ? -1 : static_cast<int16_t>(r);
}

int historySteps = 0;  // steps through the history that restored a version

void MakeEdit(Edit edit, std::mt19937& rng) {
  const int row = circuit.count > 0 ? std::uniform_int_distribution<int>(0, circuit.count - 1)(rng) : -1;
  switch (edit) {
    case REWIRE:
      if (row >= 0 && circuit.rows[row].type != LABEL) {
        CircuitObject& o = circuit.rows[row];
        (std::uniform_int_distribution<int>(0, 1)(rng) ? o.inputA : o.inputB) = SomeSource(rng);
        AnnounceEdit();  // as the end of a wiring gesture does
      }
      break;
    case INVERT:
    case DEMORGAN:
      if (circuit.count == 0) break;
      SelectSome(rng);
      if (edit == INVERT) InvertSelection(); else ConvertDeMorgan();
      DeselectAll();
      break;
    case ADD:
      if (circuit.count + 1 >= MAX_OBJECTS) break;
      SetPointerPosition(100, 100);
      AddPart(kTypes[std::uniform_int_distribution<int>(0, 14)(rng)]);  // any type but LABEL
      circuit.rows[circuit.count - 1].inputA = SomeSource(rng);
      circuit.rows[circuit.count - 1].inputB = SomeSource(rng);
      AnnounceEdit();
      break;
    case DELETE:  // as the Delete command does it, before its evaluation
      if (circuit.count == 0) break;
      SelectSome(rng);
      for (int i = 0; i < circuit.count; ++i)
        if (circuit.rows[i].selected) DisconnectObject(i);
      DeselectAll();
      CompactCircuit();
      break;
    case TAKE_UNDO: SaveUndo(); break;
    case UNDO: ExchangeWithCircuit(circuit.undo); break;  // as SwapUndo does, before its evaluation
    case RELOAD:
      SaveCircuit("RELOAD.VTX");
      LoadCircuit("RELOAD.VTX");
      break;
    case RESTART:  // as the main loop starts: every previous state true
      for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
      AnnounceEdit();
      break;
    // Through the history, as Ctrl+Z and Ctrl+Y do, before their evaluation;
    // one, two or three steps at once, so that versions far apart meet.
    case HISTORY_BACK: historySteps += StepHistory(-std::uniform_int_distribution<int>(1, 3)(rng)); break;
    case HISTORY_FORWARD: historySteps += StepHistory(std::uniform_int_distribution<int>(1, 3)(rng)); break;
    case EDIT_COUNT: break;
  }
}

TEST_F(LogicEquivalenceTest, StructureChangedBetweenEvaluationsMatchesTheReference) {
  ScratchDir();
  std::mt19937 rng(1214);
  static Circuit expected;
  for (int trial = 0; trial < 120; ++trial) {
    const int count = std::uniform_int_distribution<int>(1, trial < 100 ? 30 : 200)(rng);
    Generate(rng, count, std::uniform_int_distribution<int>(0, 40)(rng));
    SaveUndo();
    Evaluate();
    ResetHistory();
    expected = circuit;
    for (int step = 0; step < 24; ++step) {
      const Edit edit = static_cast<Edit>(std::uniform_int_distribution<int>(0, EDIT_COUNT - 1)(rng));
      MakeEdit(edit, rng);
      // The reference starts from the very table the edit left.
      expected.count = circuit.count;
      std::memcpy(expected.rows, circuit.rows, sizeof expected.rows);
      std::memcpy(expected.previousState, circuit.previousState, sizeof expected.previousState);
      std::swap(circuit, expected);
      reference::Evaluate();
      std::swap(circuit, expected);
      Evaluate();
      std::string where;
      ASSERT_TRUE(SameColumns(circuit, expected, where))
          << "trial " << trial << " step " << step << " after " << kEditNames[edit] << ", " << where;
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {  // then a stimulus
        std::swap(circuit, expected);
        reference::TickClocks();
        std::swap(circuit, expected);
        TickClocks();
        ASSERT_TRUE(SameColumns(circuit, expected, where))
            << "trial " << trial << " step " << step << " tick after " << kEditNames[edit] << ", " << where;
      }
      RecordHistory();  // as the main loop does when a command ends
    }
  }
  EXPECT_GT(historySteps, 200);  // the history was walked, not only stepped against its ends
}

TEST_F(LogicEquivalenceTest, OscillatorsWithLongPeriodsMatchTheReference) {
  // Rings of inverters of different lengths, entered in shuffled order, so the
  // state column repeats only after long and unequal periods.
  std::mt19937 rng(7);
  static Circuit expected;
  for (int ring : {3, 5, 7, 13, 31, 97}) {
    ResetCircuit();
    for (int copies = 0; copies < 2; ++copies) {
      int base = circuit.count;
      for (int k = 0; k < ring; ++k) Add(k == 0 ? NOT : NODE, base + (k + 1) % ring);  // each reads the next row
    }
    // Filler rows make the pass count large, so the repeat is found and used.
    for (int k = 0; k < 150; ++k) Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
    for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = TRUE_VALUE;
    expected = circuit;
    for (int step = 0; step < 5; ++step) {
      std::swap(circuit, expected);
      reference::Evaluate();
      std::swap(circuit, expected);
      Evaluate();
      std::string where;
      ASSERT_TRUE(SameColumns(circuit, expected, where)) << "ring " << ring << " step " << step << ", " << where;
    }
  }
}

}  // namespace
}  // namespace vtx::test
