// The quick way (model/levelised.h) against the plain algorithm: thousands
// of generated circuits of the kind it takes, with their rows in shuffled
// order, each ticked, clicked, edited and evaluated again, and every shipped
// circuit; every state and previous state equal after every step.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/circuit_file.h"
#include "model/evaluation_order.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/services.h"
#include "reference_logic.h"
#include "test_support.h"
#include "ui/editing.h"

namespace vtx::test {
namespace {

class LevelisedTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Run(Script{}, 1 << 30);  // the edits redraw, and every redraw lets time pass
  }
};

struct Part {
  int16_t type, a = -1, b = -1, state = TRUE_VALUE;
};

bool OrderFree() {
  return OrderDependence([](int) { return std::string(); }).empty();
}

// A circuit built the way order-free circuits are: gates read only rows made
// before them, clocks and latch enables come from a CLOCK, a BUTTON or an
// earlier flip-flop through a short chain of NOT and NODE, flip-flops take
// their data from anywhere. Some still fail the analysis (data that changes
// with its clock): those test the slow way beside. The rows are then put in
// a shuffled order, so row order and signal flow disagree.
void GenerateOrderFree(std::mt19937& rng, int size) {
  std::uniform_int_distribution<int> percent(0, 99);
  auto chance = [&](int p) { return percent(rng) < p; };
  auto truth = [&]() { return chance(50) ? TRUE_VALUE : FALSE_VALUE; };
  std::vector<Part> nodes;
  auto any = [&](auto&& accept) -> int16_t {
    std::vector<int16_t> choices;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (accept(nodes[i].type)) choices.push_back(static_cast<int16_t>(i));
    if (choices.empty()) return -1;
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
  };
  auto source = [&]() -> int16_t { return chance(8) ? -1 : any([](int16_t t) { return t != LABEL; }); };
  auto clockSource = [&]() -> int16_t {
    int16_t s = chance(5) ? -1 : any([](int16_t t) { return t == CLOCK || t == BUTTON || t == FLIP_FLOP; });
    for (int k = std::uniform_int_distribution<int>(0, 2)(rng); k > 0; --k) {
      nodes.push_back({static_cast<int16_t>(chance(50) ? NODE : (chance(50) ? NOT : NOT_DEMORGAN)), s, -1, truth()});
      s = static_cast<int16_t>(nodes.size() - 1);
    }
    return s;
  };
  const int clocks = std::uniform_int_distribution<int>(0, 2)(rng), buttons = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int k = 0; k < clocks; ++k) nodes.push_back({CLOCK, -1, -1, truth()});
  for (int k = 0; k < buttons; ++k) nodes.push_back({BUTTON, -1, -1, truth()});
  std::vector<size_t> flipFlops;
  const int16_t gates[] = {AND, OR, NOT, NAND, NOR, XOR, NAND_DEMORGAN, NOR_DEMORGAN, NOT_DEMORGAN};
  while (static_cast<int>(nodes.size()) < size) {
    const int kind = percent(rng);
    if (kind < 45) {
      const int16_t type = gates[std::uniform_int_distribution<int>(0, 8)(rng)];
      nodes.push_back({type, source(), source(), truth()});
    } else if (kind < 53) {
      nodes.push_back({NODE, source(), -1, truth()});
    } else if (kind < 63) {
      nodes.push_back({TERMINAL, source(), -1, truth()});
    } else if (kind < 80) {
      const int16_t clock = clockSource();
      flipFlops.push_back(nodes.size());
      nodes.push_back({FLIP_FLOP, -1, clock, truth()});
    } else if (kind < 90) {
      const int16_t enable = chance(10) ? -1 : clockSource();
      nodes.push_back({LATCH, source(), enable, truth()});
    } else if (kind < 94) {
      nodes.push_back({LABEL, 0x4241, 0x4443, 0x4645});
    } else {
      nodes.push_back({static_cast<int16_t>(chance(50) ? BUTTON : CLOCK), -1, -1, truth()});
    }
  }
  // Flip-flops break every loop, so their data may come from anywhere.
  const int n = static_cast<int>(nodes.size());
  for (size_t f : flipFlops) {
    if (chance(8)) continue;
    int16_t d = static_cast<int16_t>(std::uniform_int_distribution<int>(0, n - 1)(rng));
    if (nodes[d].type != LABEL) nodes[f].a = d;
  }
  std::vector<int16_t> place(n);
  for (int i = 0; i < n; ++i) place[i] = static_cast<int16_t>(i);
  std::shuffle(place.begin(), place.end(), rng);
  std::vector<Part> rows(n);
  for (int i = 0; i < n; ++i) {
    Part s = nodes[i];
    if (s.type != LABEL) {
      if (s.a >= 0) s.a = place[s.a];
      if (s.b >= 0) s.b = place[s.b];
    }
    rows[place[i]] = s;
  }
  ResetCircuit();
  for (const Part& s : rows) Add(s.type, s.a, s.b, 0, 0, s.state);
}

bool SameColumns(const Circuit& expected, std::string& where) {
  if (circuit.count != expected.count) {
    where = "count " + std::to_string(circuit.count) + ", expected " + std::to_string(expected.count);
    return false;
  }
  for (int i = 0; i < circuit.count; ++i) {
    if (circuit.rows[i].state != expected.rows[i].state || circuit.previousState[i] != expected.previousState[i]) {
      where = "row " + std::to_string(i) + " type " + std::to_string(circuit.rows[i].type) + ": state " +
              std::to_string(circuit.rows[i].state) + " previous " + std::to_string(circuit.previousState[i]) +
              ", expected " + std::to_string(expected.rows[i].state) + " previous " +
              std::to_string(expected.previousState[i]);
      return false;
    }
  }
  return true;
}

// The reference works on its own copy of the table: it is swapped in for
// the call, so the program's evaluator never sees it.
Circuit& Expected() {
  static Circuit expected;
  return expected;
}
template <typename F>
void OnReference(F&& f) {
  std::swap(circuit, Expected());
  f();
  std::swap(circuit, Expected());
}

// The reference starts from the table as the program's edit left it.
void CopyTableToReference() {
  Circuit& e = Expected();
  e.count = circuit.count;
  std::memcpy(e.rows, circuit.rows, sizeof e.rows);
  std::memcpy(e.previousState, circuit.previousState, sizeof e.previousState);
}

int RandomRow(std::mt19937& rng) { return std::uniform_int_distribution<int>(0, circuit.count - 1)(rng); }

int RandomButton(std::mt19937& rng) {
  std::vector<int> buttons;
  for (int i = 0; i < circuit.count; ++i)
    if (circuit.rows[i].type == BUTTON) buttons.push_back(i);
  if (buttons.empty()) return -1;
  return buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(rng)];
}

void SelectSome(std::mt19937& rng) {
  for (int i = 0; i < circuit.count; ++i)
    circuit.rows[i].selected = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? TRUE_VALUE : FALSE_VALUE;
  circuit.selectionBox = {0, 0, 200, 200};
}

// An edit as the program makes it; returns whether the program evaluates
// after it (adding a part does not).
bool Edit(std::mt19937& rng) {
  switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0: {  // a wire dragged to another source
      const int row = RandomRow(rng), source = RandomRow(rng);
      CircuitObject& o = circuit.rows[row];
      if (o.type == LABEL || circuit.rows[source].type == LABEL) return true;
      (std::uniform_int_distribution<int>(0, 1)(rng) ? o.inputA : o.inputB) = static_cast<int16_t>(source);
      AnnounceEdit();
      return true;
    }
    case 1:  // a part added under the pointer
      if (circuit.count >= MAX_OBJECTS) return true;
      SetPointerPosition(100, 100);
      AddPart(std::uniform_int_distribution<int>(0, 1)(rng) ? BUTTON : NAND);
      return false;
    case 2:  // a selection deleted, as the Delete command does before its evaluation
      SelectSome(rng);
      for (int i = 0; i < circuit.count; ++i)
        if (circuit.rows[i].selected) DisconnectObject(i);
      DeselectAll();
      CompactCircuit();
      return true;
    case 3:
      SelectSome(rng);
      ConvertDeMorgan();
      DeselectAll();
      return false;
    case 4:
      SelectSome(rng);
      InvertSelection();  // swaps the inputs of two-input gates
      DeselectAll();
      return false;
    default:  // undo, as SwapUndo does before its evaluation
      ExchangeWithCircuit(circuit.undo);
      return true;
  }
}

TEST_F(LevelisedTest, GeneratedCircuitsTickedClickedAndEditedMatchThePlainAlgorithm) {
  std::mt19937 rng(27);
  int orderFree = 0, stimuli = 0;
  for (int trial = 0; trial < 2500; ++trial) {
    // Every fifth circuit as it comes; the others drawn again until the
    // analysis finds them free of the order (data that changes with its
    // clock is the usual reason it does not).
    const int size = std::uniform_int_distribution<int>(3, trial % 10 == 0 ? 150 : 40)(rng);
    for (int attempt = 0; attempt < 20; ++attempt) {
      GenerateOrderFree(rng, size);
      if (trial % 5 == 0 || OrderFree()) break;
    }
    orderFree += OrderFree();
    for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
    AnnounceEdit();
    SaveUndo();
    CopyTableToReference();
    OnReference([] { reference::Evaluate(); });
    Evaluate();
    std::string where;
    ASSERT_TRUE(SameColumns(Expected(), where)) << "trial " << trial << " first evaluation, " << where;
    for (int step = 0; step < 30; ++step) {
      const int what = std::uniform_int_distribution<int>(0, 99)(rng);
      const char* action;
      if (what < 6) {
        action = "many ticks at once";
        const uint64_t ticks = std::uniform_int_distribution<uint64_t>(0, 40)(rng);
        stimuli += static_cast<int>(ticks);
        bool ours = TickClocksRepeatedly(ticks), theirs = false;
        OnReference([&] {
          theirs = ticks > 0 ? false : std::any_of(circuit.rows, circuit.rows + circuit.count,
                                                   [](const CircuitObject& o) { return o.type == CLOCK; });
          for (uint64_t k = 0; k < ticks; ++k) theirs = reference::TickClocks();
        });
        ASSERT_EQ(ours, theirs) << "trial " << trial << " step " << step;
      } else if (what < 60) {
        action = "tick";
        ++stimuli;
        bool ours = TickClocks(), theirs = false;
        OnReference([&] { theirs = reference::TickClocks(); });
        ASSERT_EQ(ours, theirs) << "trial " << trial << " step " << step;
      } else if (what < 85) {
        action = "click";
        const int button = RandomButton(rng);
        if (button < 0) continue;
        ++stimuli;
        ToggleButton(button);
        OnReference([&] { reference::ToggleButton(button); });
      } else if (what < 95 && circuit.count > 0) {
        action = "edit";
        SaveUndo();
        const bool evaluates = Edit(rng);
        CopyTableToReference();
        if (evaluates) {
          Evaluate();
          OnReference([] { reference::Evaluate(); });
        }
      } else {
        action = "evaluate";
        Evaluate();
        OnReference([] { reference::Evaluate(); });
      }
      ASSERT_TRUE(SameColumns(Expected(), where)) << "trial " << trial << " step " << step << " " << action << ", " << where;
    }
  }
  // The generator makes mostly circuits the quick way takes, and most
  // stimuli went that way: the comparison above is about it.
  EXPECT_GT(orderFree, 1500);
  EXPECT_GT(QuickStimuli(), static_cast<uint64_t>(stimuli) / 2);
}

// Every circuit the project ships: examples, the class's files and the
// speed comparison's circuits, each clock ticked and each button clicked.
TEST_F(LevelisedTest, ShippedCircuitsMatchThePlainAlgorithm) {
  const std::string root = VOLTARIX_SOURCE_DIR;
  const char* files[] = {"examples/COUNTER4.VTX", "examples/HALFADD.VTX",    "examples/LATCH.VTX",
                         "examples/SHIFT4.VTX",   "examples/class/ALICE.VTX", "examples/class/BORIS.VTX",
                         "examples/class/CHLOE.VTX", "examples/class/DAVID.VTX", "bench/circuits/RIPPLE21.VTX",
                         "bench/circuits/LFSR32.VTX", "bench/circuits/ADDER32.VTX"};
  std::mt19937 rng(2027);
  for (const char* file : files) {
    const std::string path = root + "/" + file;
    ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX")) << file;
    for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
    AnnounceEdit();
    const bool orderFree = OrderFree();
    const uint64_t quickBefore = QuickStimuli();
    CopyTableToReference();
    OnReference([] { reference::Evaluate(); });
    Evaluate();
    std::string where;
    ASSERT_TRUE(SameColumns(Expected(), where)) << file << ", " << where;
    bool clocked = false;
    for (int i = 0; i < circuit.count; ++i) clocked |= circuit.rows[i].type == CLOCK;
    uint64_t stimuli = 0;  // those that change something: clicks, and ticks when there is a CLOCK
    for (int step = 0; step < 300; ++step) {
      const int button = std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? RandomButton(rng) : -1;
      stimuli += button >= 0 || clocked;
      if (button >= 0) {
        ToggleButton(button);
        OnReference([&] { reference::ToggleButton(button); });
      } else {
        TickClocks();
        OnReference([] { reference::TickClocks(); });
      }
      ASSERT_TRUE(SameColumns(Expected(), where)) << file << " step " << step << ", " << where;
    }
    if (orderFree) {
      EXPECT_GT(stimuli, 0u) << file;
      EXPECT_EQ(QuickStimuli() - quickBefore, stimuli) << file;
    }
  }
}

// A circuit outside the kind: its ticks keep the slow way.
TEST_F(LevelisedTest, DataThatChangesWithItsClockKeepsTheSlowWay) {
  const int clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  const int n = Add(NOT, clock);
  Add(FLIP_FLOP, n, clock, 0, 0, FALSE_VALUE);  // data from the clock itself, through a gate
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
  ASSERT_FALSE(OrderFree());
  Evaluate();
  for (int k = 0; k < 4; ++k) TickClocks();
  EXPECT_EQ(QuickStimuli(), 0u);
}

// The first stimulus after an edit, and any stimulus of a circuit that has
// not settled, goes the slow way; once settled, the quick way takes over.
TEST_F(LevelisedTest, QuickWayOnlyFromASettledTable) {
  const int clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  const int ff = Add(FLIP_FLOP, -1, clock, 0, 0, FALSE_VALUE);
  const int n = Add(NOT, ff);
  circuit.rows[ff].inputA = static_cast<int16_t>(n);
  AnnounceEdit();
  TickClocks();  // not evaluated since the edit: the slow way
  EXPECT_EQ(QuickStimuli(), 0u);
  TickClocks();
  EXPECT_EQ(QuickStimuli(), 1u);
  SetPointerPosition(100, 100);
  AddPart(AND);  // an edit without an evaluation
  TickClocks();
  EXPECT_EQ(QuickStimuli(), 1u);
  TickClocks();
  EXPECT_EQ(QuickStimuli(), 2u);
}

}  // namespace
}  // namespace vtx::test
