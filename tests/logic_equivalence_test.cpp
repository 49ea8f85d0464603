// The fast evaluation against the reference algorithm on many generated
// circuits: every state and previous state equal after every step.
#include <cstring>
#include <random>

#include "model/logic.h"
#include "reference_logic.h"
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
