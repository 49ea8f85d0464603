// What the program allocates while its clocks tick: nothing per tick, in the
// evaluation (both ways), in vtxtool's trace and in the main loop. This
// program counts every allocation through its own operator new, which is
// why it is apart from the other tests.
#include <cstdlib>
#include <new>
#include <string>

#include "analysis/signals.h"
#include "analysis/truth_table.h"
#include "io/circuit_file.h"
#include "model/logic.h"
#include "platform/services.h"
#include "shell/main_loop.h"
#include "test_support.h"

namespace {
uint64_t allocations = 0;
}

// Every allocation of this program comes from the malloc below, so every
// free is the matching one, whatever GCC infers once it has inlined these.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The nothrow forms too (std::stable_sort's buffer uses them): left to the
// library, they would pair another allocator's memory with the free below.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vtx::test {
namespace {

class AllocationTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CheckEditAnnouncements(false);  // its copy of the table is work per call, not per tick
    Run(Script{}, 1 << 30);
  }
  void Load(const std::string& name) {
    const std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/" + name;
    ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX")) << name;
    for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
    AnnounceEdit();
    Evaluate();
  }
};

const char* const kCircuits[] = {"bench/circuits/RIPPLE21.VTX", "bench/circuits/ADDER32.VTX",
                                 "examples/SHIFT4.VTX", "examples/LATCH.VTX"};

TEST_F(AllocationTest, TicksAndClicksAllocateNothing) {
  for (const char* name : kCircuits) {
    Load(name);
    int button = -1;
    for (int i = 0; i < circuit.count; ++i)
      if (circuit.rows[i].type == BUTTON) button = i;
    // The first stimuli after an edit learn the table.
    for (int k = 0; k < 2; ++k) {
      TickClocks();
      if (button >= 0) ToggleButton(button);
    }
    const uint64_t before = allocations, quick = QuickStimuli();
    for (int k = 0; k < 1000; ++k) {
      TickClocks();
      if (button >= 0 && k % 7 == 0) ToggleButton(button);
      Evaluate();
    }
    EXPECT_EQ(allocations - before, 0u) << name;
    EXPECT_GT(QuickStimuli(), quick) << name;
  }
}

TEST_F(AllocationTest, TheSlowWayAllocatesNothingEither) {
  // Oscillators and a flip-flop clocked by a gate: outside the quick way.
  const int clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  const int gate = Add(AND, clock, clock);
  Add(FLIP_FLOP, gate, gate, 0, 0, FALSE_VALUE);
  for (int k = 0; k < 20; ++k) Add(NOT, circuit.count);
  Add(NOT, 3);
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
  Evaluate();
  TickClocks();
  const uint64_t before = allocations, quick = QuickStimuli();
  for (int k = 0; k < 1000; ++k) TickClocks();
  EXPECT_EQ(allocations - before, 0u);
  EXPECT_EQ(QuickStimuli(), quick);
}

TEST_F(AllocationTest, TraceAllocatesAsMuchForAMillionTicksAsForTen) {
  Load("bench/circuits/LFSR32.VTX");
  const std::vector<analysis::Signal> signals = analysis::TraceSignals(analysis::FindSignals(), true);
  auto run = [&](uint64_t ticks) {
    const uint64_t before = allocations;
    analysis::RunTrace(signals, ticks, {}, [&](uint64_t tick, const std::vector<uint8_t>&) { return tick == 0 ? ticks : 0; });
    return allocations - before;
  };
  run(10);  // the first ticks after loading learn the table
  const uint64_t ten = run(10);
  EXPECT_EQ(run(1000000), ten);
}

TEST_F(AllocationTest, ATraceWithPressesAllocatesNothingPerTickSeenOrNot) {
  Load("examples/SHIFT4.VTX");  // a CLOCK and a button
  const analysis::CircuitSignals found = analysis::FindSignals();
  const std::vector<analysis::Signal> signals = analysis::TraceSignals(found, true);
  ASSERT_FALSE(found.buttons.empty());
  const int button = found.buttons[0].row;
  // Every tick seen, or only the last; with as many presses either way.
  auto run = [&](uint64_t ticks, bool everyTick) {
    std::vector<analysis::ButtonPress> presses;
    for (uint64_t t : {uint64_t{0}, ticks / 3, ticks / 2}) presses.push_back({t, button, -1});
    const uint64_t before = allocations;
    EXPECT_TRUE(analysis::RunTrace(signals, ticks, presses, [&](uint64_t tick, const std::vector<uint8_t>&) {
      return everyTick ? tick + 1 : tick == 0 ? ticks : 0;
    }));
    return allocations - before;
  };
  for (bool everyTick : {true, false}) {
    run(10, everyTick);
    const uint64_t ten = run(10, everyTick);
    EXPECT_EQ(run(100000, everyTick), ten) << everyTick;
  }
}

TEST_F(AllocationTest, MainLoopPassesWithTickingClocksAllocateNothing) {
  Load("bench/circuits/RIPPLE21.VTX");
  StartMainLoop();
  SetClockPeriod(1);  // a tick and a redraw on every pass
  for (int k = 0; k < 10; ++k) MainLoopPass();
  const uint64_t before = allocations;
  for (int k = 0; k < 300; ++k) MainLoopPass();
  EXPECT_EQ(allocations - before, 0u);
}

}  // namespace
}  // namespace vtx::test
