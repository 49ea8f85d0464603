/*
 * Checks the circuit evaluator on small hand-built circuits. Each test adds rows with the
 * fixture's Add helper, giving a type, two input row numbers (-1 for none), a position and a start
 * state. It then drives the circuit with Evaluate, TickClocks, ToggleButton or AnnounceEdit and
 * reads results through IsTrue or the row fields. The row number Add returns is the index into
 * circuit.rows, and later rows use it as an input reference. The tests cover gate truth tables,
 * defaults for missing inputs, settling order, clock edges, latches and flip-flops.
 */
#include "model/logic.h"

#include "test_support.h"

namespace vtx::test {
namespace {

// An empty subclass, so these tests share ProgramTest's setup under their own suite name.
class LogicTest : public ProgramTest {};

TEST_F(LogicTest, GateRulesOverAllInputCombinations) {
  // combo packs A into bit 1 and B into bit 0, so out[] runs through AB = 00, 01, 10, 11. For
  // combo 2, A is true and B is false, and AND's out[2] is 0. NOT and NOT_DEMORGAN depend on A
  // alone, and NODE and TERMINAL copy A.
  struct Case { int type; bool out[4]; } cases[] = {  // A,B = 00, 01, 10, 11
      {AND, {0, 0, 0, 1}}, {OR, {0, 1, 1, 1}}, {NAND, {1, 1, 1, 0}}, {NOR, {1, 0, 0, 0}},
      {XOR, {0, 1, 1, 0}}, {NAND_DEMORGAN, {1, 1, 1, 0}}, {NOR_DEMORGAN, {1, 0, 0, 0}},
      {NOT, {1, 1, 0, 0}}, {NOT_DEMORGAN, {1, 1, 0, 0}}, {NODE, {0, 0, 1, 1}}, {TERMINAL, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    for (int combo = 0; combo < 4; ++combo) {
      // Resetting for every combination keeps the row numbers at 0, 1 and 2 and stops state
      // carrying over from the last case.
      ResetCircuit();
      int a = Add(BUTTON, -1, -1, 0, 0, (combo & 2) ? TRUE_VALUE : FALSE_VALUE);
      int b = Add(BUTTON, -1, -1, 0, 0, (combo & 1) ? TRUE_VALUE : FALSE_VALUE);
      int g = Add(c.type, a, b);
      Evaluate();
      EXPECT_EQ(IsTrue(g), c.out[combo]) << "type " << c.type << " combo " << combo;
      // The state must be exactly one of the two truth constants, not just any non-false value.
      EXPECT_TRUE(circuit.rows[g].state == TRUE_VALUE || circuit.rows[g].state == FALSE_VALUE);
    }
  }
}

TEST_F(LogicTest, UnconnectedInputsReadTrueAndUnknownTypesAreTrue) {
  // With no inputs given, AND reads two true inputs and NOT reads a true one, so the expected
  // results are true and false.
  int g = Add(AND);
  int n = Add(NOT);
  int l = Add(LATCH, -1, -1, 0, 0, FALSE_VALUE);
  int f = Add(FLIP_FLOP, -1, -1, 0, 0, FALSE_VALUE);
  int d = Add(DELETED, -1, -1, 0, 0, FALSE_VALUE);
  // 77 is no known type; like DELETED, it must evaluate to true even though it starts FALSE_VALUE.
  int u = Add(77, -1, -1, 0, 0, FALSE_VALUE);
  Evaluate();
  EXPECT_TRUE(IsTrue(g));
  EXPECT_FALSE(IsTrue(n));
  EXPECT_TRUE(IsTrue(l));   // no enable: always transparent, data reads true
  EXPECT_FALSE(IsTrue(f));  // no clock: never changes
  EXPECT_TRUE(IsTrue(d));
  EXPECT_TRUE(IsTrue(u));
}

TEST_F(LogicTest, LabelRowsAreSkippedAndNeverRead) {
  // A label's input and state fields hold plain numbers, not row references, so Evaluate must
  // leave all three exactly as stored.
  int l = Add(LABEL, 0x4142, 0x4344, 0, 0, 0x6968);
  Evaluate();
  EXPECT_EQ(circuit.rows[l].state, 0x6968);
  EXPECT_EQ(circuit.rows[l].inputA, 0x4142);
}

TEST_F(LogicTest, EmptyCircuitDoesNothing) {
  Evaluate();
  // Evaluate with a count of zero must leave the circuit empty.
  EXPECT_EQ(circuit.count, 0);
}

TEST_F(LogicTest, TenNotsInReverseOrderSettleInOneEvaluate) {
  // Each NOT feeds the one created before it; the button drives the last one.
  for (int i = 0; i < 10; ++i) Add(NOT, i + 1);
  // Row i reads row i+1, so values flow from high row numbers to low, against the row order. One
  // Evaluate must still settle the whole chain.
  int button = Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  circuit.rows[9].inputA = static_cast<int16_t>(button);
  Evaluate();
  // Row 9 inverts the false button and is true, row 8 is false, and so on: row i is true when 10 -
  // i is odd. No Evaluate follows ToggleButton, so the toggle alone must bring the chain to its
  // new values.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IsTrue(i), (10 - i) % 2 == 1) << i;
  ToggleButton(button);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IsTrue(i), (10 - i) % 2 == 0) << i;
}

TEST_F(LogicTest, SelfFedNotChangesOncePerEvaluate) {
  // Row 0 reads itself. The test requires exactly one flip per Evaluate, so a loop that oscillates
  // changes once per call instead of settling or running on.
  int n = Add(NOT, 0, -1, 0, 0, FALSE_VALUE);
  bool before = IsTrue(n);
  for (int i = 0; i < 5; ++i) {
    Evaluate();
    EXPECT_NE(IsTrue(n), before);
    before = IsTrue(n);
  }
}

TEST_F(LogicTest, ShiftRegisterMovesOneStagePerRisingEdge) {
  int clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  int data = Add(BUTTON, -1, -1, 0, 0, TRUE_VALUE);
  int q1 = Add(FLIP_FLOP, data, clock, 0, 0, FALSE_VALUE);
  int q2 = Add(FLIP_FLOP, q1, clock, 0, 0, FALSE_VALUE);
  // Marking every previous state true means the first Evaluate sees the false clock as no rising
  // edge, so neither flip-flop loads.
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = TRUE_VALUE;
  Evaluate();
  TickClocks();  // rising edge
  EXPECT_TRUE(IsTrue(q1));
  // Both stages sample on the same edge before either updates: q1 takes the data (true) while q2
  // takes q1's old false.
  EXPECT_FALSE(IsTrue(q2));  // loaded q1's old output
  TickClocks();  // falling edge: nothing moves
  EXPECT_TRUE(IsTrue(q1));
  EXPECT_FALSE(IsTrue(q2));
  ToggleButton(data);  // data now false
  // This is the second rising edge: q1 loads the now-false data and q2 loads q1's true.
  TickClocks();
  EXPECT_FALSE(IsTrue(q1));
  EXPECT_TRUE(IsTrue(q2));
}

// Row numbers of the clock and the two flip-flop outputs of the counter below.
struct Counter {
  int clock, q1, q2;
};

// Each flip-flop's data comes from a NOT of its own output, so it toggles on every rising edge of
// its clock. The second stage is clocked from n1 or from q1, depending on
// secondFromInvertedOutput.
Counter BuildRippleCounter(bool secondFromInvertedOutput) {
  Counter c;
  c.clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  c.q1 = Add(FLIP_FLOP, -1, c.clock, 0, 0, FALSE_VALUE);
  int n1 = Add(NOT, c.q1);
  // q1's data input can only be wired once n1 exists, because n1 needs q1's row number first.
  circuit.rows[c.q1].inputA = static_cast<int16_t>(n1);
  c.q2 = Add(FLIP_FLOP, -1, secondFromInvertedOutput ? n1 : c.q1, 0, 0, FALSE_VALUE);
  int n2 = Add(NOT, c.q2);
  circuit.rows[c.q2].inputA = static_cast<int16_t>(n2);
  // Previous states are set true so the settling Evaluate creates no rising edge and both stages
  // start at 0.
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = TRUE_VALUE;
  Evaluate();
  return c;
}

TEST_F(LogicTest, RippleCounterCountsUpAndDown) {
  // value is 2·q2 + q1. In the inverted case, the first rise takes q1 from 0 to 1 and n1 falls,
  // giving 1. The second rise takes q1 back to 0 and n1 rises, toggling q2, giving 2. In the
  // direct case, q1 rising also toggles q2 at once, giving 3.
  struct Case { bool inverted; int sequence[5]; } cases[] = {
      {true, {0, 1, 2, 3, 0}},   // second stage clocked through a NOT: counts up
      {false, {0, 3, 2, 1, 0}},  // clocked straight from the first stage: counts down
  };
  for (const auto& c : cases) {
    ResetCircuit();
    Counter k = BuildRippleCounter(c.inverted);
    for (int step = 0; step < 5; ++step) {
      int value = (IsTrue(k.q2) ? 2 : 0) + (IsTrue(k.q1) ? 1 : 0);
      EXPECT_EQ(value, c.sequence[step]) << "inverted " << c.inverted << " step " << step;
      // Two ticks make one full clock period, because only the rising edge moves the stages.
      TickClocks();  // rising
      TickClocks();  // falling
    }
  }
}

TEST_F(LogicTest, FlipFlopWithoutClockNeverChanges) {
  int data = Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  // The clock input is -1, so no edge ever reaches the flip-flop, whatever the data does.
  int ff = Add(FLIP_FLOP, data, -1, 0, 0, FALSE_VALUE);
  for (int i = 0; i < 4; ++i) {
    ToggleButton(data);
    EXPECT_FALSE(IsTrue(ff));
  }
}

TEST_F(LogicTest, LatchHoldsWhileDisabledAndFollowsWhenEnabled) {
  int data = Add(BUTTON, -1, -1, 0, 0, TRUE_VALUE);
  int enable = Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  int latch = Add(LATCH, data, enable, 0, 0, FALSE_VALUE);
  Evaluate();
  // Enable is false, so the latch keeps its start value even though the data is true.
  EXPECT_FALSE(IsTrue(latch));
  ToggleButton(data);
  ToggleButton(data);
  EXPECT_FALSE(IsTrue(latch));
  ToggleButton(enable);
  // Once enable turns true, the latch is transparent and follows data at once.
  EXPECT_TRUE(IsTrue(latch));
  ToggleButton(data);
  EXPECT_FALSE(IsTrue(latch));
}

TEST_F(LogicTest, TickWithoutClockReportsFalseAndChangesNothing) {
  int b = Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  int n = Add(NOT, b, -1, 0, 0, FALSE_VALUE);  // deliberately unsettled
  // With no CLOCK row, TickClocks reports false and runs no evaluation, so the NOT stays at its
  // start value.
  EXPECT_FALSE(TickClocks());
  EXPECT_FALSE(IsTrue(n));
}

TEST_F(LogicTest, NewConnectionThatTurnsTheClockSourceTrueClocksTheFlipFlop) {
  int b = Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  int g = Add(AND, b, b, 0, 0, FALSE_VALUE);
  int ff = Add(FLIP_FLOP, -1, g, 0, 0, FALSE_VALUE);
  // Previous states are true so the settling Evaluate gives the flip-flop no edge. The AND of two
  // false inputs keeps the clock input false.
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = TRUE_VALUE;
  Evaluate();
  EXPECT_FALSE(IsTrue(ff));
  circuit.rows[g].inputA = -1;
  circuit.rows[g].inputB = -1;  // the AND now reads true: a rising edge
  AnnounceEdit();  // as the end of a wiring gesture does
  // After AnnounceEdit, the AND's change from false to true must count as a rising edge, so the
  // flip-flop loads its unconnected data input, which reads true.
  Evaluate();
  EXPECT_TRUE(IsTrue(ff));
}

}  // namespace
}  // namespace vtx::test
