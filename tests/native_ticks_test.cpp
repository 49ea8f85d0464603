// vtxtool's native code for long runs of ticks against the plain algorithm:
// the shipped synchronous circuits and generated ones, each built by the
// system's C compiler, ticked in long stretches; every state and previous
// state equal. Skipped where there is no C compiler.
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "io/circuit_file.h"
#include "model/evaluation_order.h"
#include "model/levelised.h"
#include "model/logic.h"
#include "reference_logic.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

class NativeTicksTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (std::system("cc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler (cc)";
    cache = ScratchDir();
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // Every stretch goes native, however short.
    UseTicksRunner([](const LevelisedCircuit& net, uint8_t* values, uint64_t ticks) {
      const TicksRun run = tool::NativeTicks(net, values, ticks);
      if (run.ticks > 0) ++runs;
      return run;
    });
  }
  void TearDown() override {
    UseTicksRunner(nullptr);
    unsetenv("XDG_CACHE_HOME");
    ProgramTest::TearDown();
  }
  // The circuit as loaded and evaluated, and `expected` the same by the
  // plain algorithm.
  static void SettleBesideThePlainAlgorithm() {
    for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
    AnnounceEdit();
    expected = circuit;
    std::swap(circuit, expected);
    reference::Evaluate();
    std::swap(circuit, expected);
    Evaluate();
  }
  // Ticks the circuit in stretches beside the plain algorithm; true when
  // every state and previous state agreed after each.
  ::testing::AssertionResult TicksAgree(const std::string& what) {
    SettleBesideThePlainAlgorithm();
    for (uint64_t stretch : {1, 2, 3, 50, 7, 301}) {
      TickClocksRepeatedly(stretch);
      std::swap(circuit, expected);
      for (uint64_t k = 0; k < stretch; ++k) reference::TickClocks();
      std::swap(circuit, expected);
      for (int i = 0; i < circuit.count; ++i)
        if (circuit.rows[i].state != expected.rows[i].state || circuit.previousState[i] != expected.previousState[i])
          return ::testing::AssertionFailure() << what << ": row " << i << " after a stretch of " << stretch;
    }
    return ::testing::AssertionSuccess();
  }
  std::string cache;
  static inline int runs = 0;
  static inline Circuit expected;
};

TEST_F(NativeTicksTest, ShippedCircuitsMatchThePlainAlgorithm) {
  // Ripple counters keep the event-driven way: their rounds are many.
  const struct {
    const char* file;
    bool native;
  } cases[] = {{"bench/circuits/LFSR32.VTX", true}, {"bench/circuits/ADDER32.VTX", true},
               {"examples/SHIFT4.VTX", true}, {"bench/circuits/RIPPLE21.VTX", false},
               {"examples/COUNTER4.VTX", false}};
  for (const auto& c : cases) {
    const std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/" + c.file;
    ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX")) << c.file;
    const int before = runs;
    EXPECT_TRUE(TicksAgree(c.file));
    EXPECT_EQ(runs > before, c.native) << c.file;
  }
}

// Synchronous circuits made at random: a CLOCK, flip-flops clocked by it
// (some through a NOT), gates and latches between them, rows shuffled.
TEST_F(NativeTicksTest, GeneratedSynchronousCircuitsMatchThePlainAlgorithm) {
  std::mt19937 rng(2706);
  int built = 0;
  for (int trial = 0; built < 8 && trial < 200; ++trial) {
    ResetCircuit();
    std::uniform_int_distribution<int> percent(0, 99);
    const int n = std::uniform_int_distribution<int>(6, 40)(rng);
    std::vector<int> types(n), a(n, -1), b(n, -1), order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    types[0] = CLOCK;
    types[1] = NOT;
    a[1] = 0;
    const int kinds[] = {AND, OR, XOR, NAND, NOR, NOT, NODE, TERMINAL, FLIP_FLOP, FLIP_FLOP, LATCH};
    for (int i = 2; i < n; ++i) {
      types[i] = kinds[std::uniform_int_distribution<int>(0, 10)(rng)];
      auto earlier = [&] { return percent(rng) < 8 ? -1 : std::uniform_int_distribution<int>(0, i - 1)(rng); };
      if (types[i] == FLIP_FLOP) {
        b[i] = percent(rng) < 70 ? 0 : 1;
        a[i] = std::uniform_int_distribution<int>(2, n - 1)(rng);  // any row but the clock's
      } else if (types[i] == LATCH) {
        b[i] = percent(rng) < 50 ? 0 : 1;
        a[i] = earlier();
      } else {
        a[i] = earlier();
        b[i] = earlier();
      }
    }
    std::vector<int> at(n);
    for (int i = 0; i < n; ++i) at[order[i]] = i;  // row order[i] holds node i
    for (int row = 0; row < n; ++row) {
      const int node = at[row];
      Add(types[node], a[node] < 0 ? -1 : order[a[node]], b[node] < 0 ? -1 : order[b[node]], 0, 0,
          percent(rng) < 50 ? TRUE_VALUE : FALSE_VALUE);
    }
    AnnounceEdit();
    if (!OrderDependence([](int) { return std::string(); }).empty()) continue;
    ++built;
    const int before = runs;
    EXPECT_TRUE(TicksAgree("trial " + std::to_string(trial)));
    EXPECT_GT(runs, before);
  }
  EXPECT_EQ(built, 8);
}

// A trace hands the ticks between its presses and the ticks it reports to
// the native code, and leaves out what repeats: at every reported tick the
// states and previous states are those of the plain algorithm run tick by
// tick, each tick's presses before its clocks.
TEST_F(NativeTicksTest, TracesWithPressesAndSkippedRepeatsMatchThePlainAlgorithmTickByTick) {
  const int D = 1;  // SHIFT4's button
  const struct {
    const char* file;
    std::vector<tool::ButtonPress> presses;
    std::vector<uint64_t> reported;
  } cases[] = {
      {"examples/SHIFT4.VTX",
       {{0, D, -1}, {3, D, -1}, {4, D, -1}, {90, D, -1}, {91, D, 1}, {92, D, 0}, {700, D, -1}, {2500, D, -1},
        {2501, D, -1}, {2501, D, -1}, {5000, D, 0}},
       {0, 2, 3, 4, 50, 91, 92, 1000, 2500, 2501, 4999, 5000, 9000}},
      {"bench/circuits/LFSR32.VTX", {}, {0, 1, 3000, 12000}},
  };
  for (const auto& c : cases) {
    for (bool skip : {false, true}) {
      const std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/" + c.file;
      ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX")) << c.file;
      SettleBesideThePlainAlgorithm();
      const int before = runs;
      tool::TraceRun run(c.presses);
      uint64_t plainTick = 0;
      size_t press = 0;
      for (uint64_t tick : c.reported) {
        run.RunTo(tick, skip);
        std::swap(circuit, expected);
        for (; plainTick <= tick; ++plainTick) {
          for (; press < c.presses.size() && c.presses[press].tick == plainTick; ++press) {
            const tool::ButtonPress& p = c.presses[press];
            if (p.value < 0 || (p.value == 1) != (circuit.rows[p.row].state != FALSE_VALUE)) reference::ToggleButton(p.row);
          }
          if (plainTick > 0) reference::TickClocks();
        }
        std::swap(circuit, expected);
        for (int i = 0; i < circuit.count; ++i)
          ASSERT_TRUE(circuit.rows[i].state == expected.rows[i].state &&
                      circuit.previousState[i] == expected.previousState[i])
              << c.file << (skip ? " skipping repeats" : "") << ": row " << i << " at tick " << tick;
      }
      EXPECT_GT(runs, before) << c.file << (skip ? " skipping repeats" : "");
    }
  }
}

TEST_F(NativeTicksTest, BuiltCodeIsKeptAndABrokenCopyIsBuiltAgain) {
  const std::string path = std::string(VOLTARIX_SOURCE_DIR) + "/bench/circuits/LFSR32.VTX";
  ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX"));
  ASSERT_TRUE(TicksAgree("first"));
  const std::set<std::string> kept = Listing(cache + "/voltarix");
  ASSERT_EQ(kept.size(), 2u);  // the source and the library, nothing half-written left
  // A library that does not load (copied from another machine, damaged)
  // is built again. A new file: the one loaded stays mapped as it was.
  for (const std::string& name : kept) {
    if (name.size() < 3 || name.substr(name.size() - 3) != ".so") continue;
    ASSERT_EQ(std::remove((cache + "/voltarix/" + name).c_str()), 0);
    WriteFileBytes(cache + "/voltarix/" + name, "junk");
  }
  ASSERT_TRUE(LoadCircuitFromPath(path.c_str(), "X.VTX"));
  EXPECT_TRUE(TicksAgree("again"));
  EXPECT_EQ(Listing(cache + "/voltarix"), kept);
}

}  // namespace
}  // namespace vtx::test
