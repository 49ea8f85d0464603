// The shipped examples load and do what their names promise.
#include <string>

#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "test_support.h"

namespace vtx::test {
namespace {

class ExamplesTest : public ProgramTest {
 protected:
  // A beep here means the example failed to load. Setting every previousState to true before the
  // first Evaluate gives each run the same starting point, whatever an earlier test left.
  void Load(const char* name) {
    std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name;
    LoadCircuit(path.c_str());
    ASSERT_EQ(Beeps(), 0) << name;
    for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
    Evaluate();
  }
  // Indices come back in row order, so buttons[0] and terminals[0] are the lowest-numbered rows of
  // that type.
  std::vector<int> RowsOf(int type) {
    std::vector<int> rows;
    for (int i = 0; i < circuit.count; ++i)
      if (circuit.rows[i].type == type) rows.push_back(i);
    return rows;
  }
};

TEST_F(ExamplesTest, HalfAdderAddsItsTwoButtons) {
  Load("HALFADD.VTX");
  auto buttons = RowsOf(BUTTON), terminals = RowsOf(TERMINAL);
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_EQ(terminals.size(), 2u);
  for (int combo = 0; combo < 4; ++combo) {
    // Bit 0 of combo drives the first button and bit 1 the second; a button is toggled only when
    // its state differs.
    bool a = combo & 1, b = combo & 2;
    if (IsTrue(buttons[0]) != a) ToggleButton(buttons[0]);
    if (IsTrue(buttons[1]) != b) ToggleButton(buttons[1]);
    EXPECT_EQ(IsTrue(terminals[0]), a != b) << combo;  // sum
    EXPECT_EQ(IsTrue(terminals[1]), a && b) << combo;  // carry
  }
}

TEST_F(ExamplesTest, CounterCountsUpOnRisingEdges) {
  Load("COUNTER4.VTX");
  auto terminals = RowsOf(TERMINAL);
  ASSERT_EQ(terminals.size(), 4u);
  auto value = [&] {
    int v = 0;
    for (int bit = 0; bit < 4; ++bit) v |= IsTrue(terminals[bit]) << bit;
    return v;
  };
  // The starting count is read, not assumed. Two ticks make one rising edge, and the count wraps,
  // so from 15 one step gives 0.
  int start = value();
  for (int step = 1; step <= 20; ++step) {
    TickClocks();
    TickClocks();
    EXPECT_EQ(value(), (start + step) % 16) << step;
  }
}

TEST_F(ExamplesTest, ShiftRegisterMovesTheDataOneStagePerEdge) {
  Load("SHIFT4.VTX");
  auto terminals = RowsOf(TERMINAL), buttons = RowsOf(BUTTON);
  ASSERT_EQ(terminals.size(), 4u);
  ASSERT_EQ(buttons.size(), 1u);
  const bool pattern[] = {true, false, true, true, false, false};
  bool expected[4];
  for (int i = 0; i < 4; ++i) expected[i] = IsTrue(terminals[i]);
  for (bool bit : pattern) {
    if (IsTrue(buttons[0]) != bit) ToggleButton(buttons[0]);
    TickClocks();
    TickClocks();
    // Each edge moves every stage's old value one terminal up and loads the button's bit into
    // terminal 0.
    for (int i = 3; i > 0; --i) expected[i] = expected[i - 1];
    expected[0] = bit;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IsTrue(terminals[i]), expected[i]) << i;
  }
}

TEST_F(ExamplesTest, LatchHoldsWhileDisabled) {
  Load("LATCH.VTX");
  auto buttons = RowsOf(BUTTON), terminals = RowsOf(TERMINAL);
  ASSERT_EQ(buttons.size(), 2u);
  // The first button is taken as data and the second as enable; enable is set before data changes.
  int d = buttons[0], e = buttons[1], q = terminals[0];
  if (!IsTrue(e)) ToggleButton(e);
  ToggleButton(d);
  EXPECT_EQ(IsTrue(q), IsTrue(d));
  ToggleButton(e);  // disabled
  bool held = IsTrue(q);
  ToggleButton(d);
  EXPECT_EQ(IsTrue(q), held);
}

}  // namespace
}  // namespace vtx::test
