// The main loop sleeps through passes that have nothing to do, and what the
// program does stays the same: a machine that sleeps as long as the loop
// lets it shows the same circuit at the same moments as one that wakes
// for every pass.
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/screen.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "platform/services.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "test_support.h"

namespace vtx::test {
namespace {

// Sleeps through every wait the loop allows, and wakes when a step of its
// script (input) comes, as the desktop wakes for an event.
class SleepyMachine : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  int WaitRetracesUnlessInput(int retraces) override {
    requests.push_back({Now(), retraces});
    const size_t steps = StepsRun();
    int waited = 0;
    while (waited < retraces) {
      WaitRetrace();
      ++waited;
      if (StepsRun() != steps) break;
    }
    return waited;
  }
  std::vector<std::pair<int64_t, int>> requests;  // (retrace, retraces asked for)
};

class IdleTest : public ProgramTest {
 protected:
  // A 2-stage counter on a CLOCK and a BUTTON driving a NOT; the clock at
  // `period` passes; then the script, pass by pass, until retrace `end`.
  // Returns the circuit's states and the shown picture's version after
  // each pass, by retrace.
  std::map<int64_t, std::vector<int16_t>> RunOn(HeadlessPlatform& machine, int16_t period, int64_t end,
                                               bool withClock = true) {
    ResetProgramState();
    UsePlatform(&machine);
    const int clock = Add(withClock ? CLOCK : BUTTON, -1, -1, 20, 100, FALSE_VALUE);
    const int q1 = Add(FLIP_FLOP, -1, clock, 60, 100, FALSE_VALUE);
    const int n1 = Add(NOT, q1, -1, 60, 140);
    circuit.rows[q1].inputA = static_cast<int16_t>(n1);
    Add(FLIP_FLOP, q1, n1, 100, 100, FALSE_VALUE);
    const int b = Add(BUTTON, -1, -1, 196, 92, FALSE_VALUE);
    Add(NOT, b, -1, 240, 92);
    AnnounceEdit();
    StartMainLoop();
    SetClockPeriod(period);
    std::map<int64_t, std::vector<int16_t>> states;
    while (machine.Now() < end) {
      MainLoopPass();
      std::vector<int16_t>& s = states[machine.Now()];
      for (int i = 0; i < circuit.count; ++i) {
        s.push_back(circuit.rows[i].state);
        s.push_back(circuit.previousState[i]);
      }
      s.push_back(static_cast<int16_t>(circuit.count));
      // What is shown: the picture's version grows with every change to it.
      s.push_back(static_cast<int16_t>(screen.view.version));
      s.push_back(static_cast<int16_t>(screen.view.version >> 16));
    }
    return states;
  }
  // Every pass the sleeping machine ran, the awake one ran at the same
  // retrace, with the same states.
  static void ExpectSamePasses(const std::map<int64_t, std::vector<int16_t>>& got,
                               const std::map<int64_t, std::vector<int16_t>>& expected, int period) {
    for (const auto& [retrace, states] : got) {
      auto it = expected.find(retrace);
      ASSERT_NE(it, expected.end()) << "period " << period << ", a pass at retrace " << retrace;
      EXPECT_EQ(states, it->second) << "period " << period << " at retrace " << retrace;
    }
  }
  static Script Clicks() {
    Script s;
    s.Move(400, 300).Wait(41).Click(205, 100).Wait(77).Move(410, 300).Wait(30).Click(205, 100);
    return s;
  }
};

TEST_F(IdleTest, SleepingThroughQuietPassesChangesNothingTheProgramDoes) {
  // Without a CLOCK a tick only brings the previous states up to date,
  // which nothing shows: it may come late, and the loop sleeps longer.
  for (int16_t period : {0, 1, 4, 9, 81, -16}) {
    const bool withClock = period >= 0;
    period = static_cast<int16_t>(std::abs(period));
    HeadlessPlatform awake(Clicks(), 1 << 20);
    const auto expected = RunOn(awake, period, 800, withClock);  // past where the sleepy one's last sleep ends
    SleepyMachine sleepy(Clicks(), 1 << 20);
    const auto got = RunOn(sleepy, period, 600, withClock);
    ExpectSamePasses(got, expected, period);
    // It slept: far fewer passes, except at the fastest clock.
    if (period == 0 || period >= 9 || !withClock) {
      EXPECT_LT(got.size() * 3, expected.size()) << "period " << period;
    }
    for (const auto& [at, asked] : sleepy.requests) EXPECT_LE(asked, 2 * std::max<int>(period, 15)) << at;
  }
}

// A machine that no signal reaches (the browser page) may sleep far longer
// when nothing is due at all; what the program does stays the same, and
// the clocks' ticks and the input still come on time.
class PatientMachine : public SleepyMachine {
 public:
  using SleepyMachine::SleepyMachine;
  int IdleRetracesAtMost() const override { return 600; }
};

TEST_F(IdleTest, AMachineWithoutSignalsSleepsUntilInputWhenNothingIsDue) {
  for (int16_t period : {0, 9, -16}) {
    const bool withClock = period >= 0;
    period = static_cast<int16_t>(std::abs(period));
    HeadlessPlatform awake(Clicks(), 1 << 20);
    const auto expected = RunOn(awake, period, 2000, withClock);  // past where the last sleep ends
    PatientMachine patient(Clicks(), 1 << 20);
    const auto got = RunOn(patient, period, 1200, withClock);
    ExpectSamePasses(got, expected, period);
    // With nothing due it asked for the whole of its longest sleep; with a
    // CLOCK ticking, never past the next tick.
    int longest = 0;
    for (const auto& [at, asked] : patient.requests) longest = std::max(longest, asked);
    if (withClock && period > 0)
      EXPECT_LE(longest, 2 * period) << "period " << period;
    else
      EXPECT_EQ(longest, 600) << "period " << period;
  }
}

TEST_F(IdleTest, NoSleepWhileAButtonIsHeldOrAKeyWaits) {
  Script s;
  s.Move(400, 300).Wait(10).Down().Wait(40).Up().Wait(10).Key('g').Key('g');
  SleepyMachine sleepy(s, 1 << 20);
  UsePlatform(&sleepy);
  AnnounceEdit();
  StartMainLoop();
  SetClockPeriod(0);
  int64_t heldFrom = -1, heldUntil = -1;
  while (sleepy.Now() < 200) {
    MainLoopPass();
    if (ButtonsDown() && heldFrom < 0) heldFrom = sleepy.Now();
    if (!ButtonsDown() && heldFrom >= 0 && heldUntil < 0) heldUntil = sleepy.Now();
  }
  ASSERT_GE(heldFrom, 0);
  for (const auto& [at, asked] : sleepy.requests) EXPECT_FALSE(at >= heldFrom && at < heldUntil) << at;
  EXPECT_FALSE(KeyWaiting());
}

// A refusal's reason stays in the title for a few seconds: a loop that
// sleeps through the passes after it shows it, and takes it away, at the
// same retraces as one that wakes for every pass.
TEST_F(IdleTest, ANoticeGoesOnTimeWhileTheLoopSleeps) {
  // The title each pass leaves, by the retrace the pass began at.
  auto titles = [](HeadlessPlatform& machine, int64_t end) {
    ResetProgramState();
    UsePlatform(&machine);
    AnnounceEdit();
    StartMainLoop();
    SetClockPeriod(0);
    std::map<int64_t, std::string> shown;
    while (machine.Now() < end) {
      const int64_t began = machine.Now();
      MainLoopPass();
      shown[began] = machine.title;
    }
    return shown;
  };
  Script script;
  script.Move(400, 300).Wait(20).Key('z');  // no command: refused, with its reason
  HeadlessPlatform awake(script, 1 << 20);
  const auto expected = titles(awake, 700);
  SleepyMachine sleepy(script, 1 << 20);
  const auto got = titles(sleepy, 600);
  int64_t noticeFrom = -1, noticeUntil = -1;  // by the awake machine
  for (const auto& [retrace, title] : expected) {
    const bool notice = title != expected.begin()->second;
    if (notice && noticeFrom < 0) noticeFrom = retrace;
    if (!notice && noticeFrom >= 0 && noticeUntil < 0) noticeUntil = retrace;
  }
  ASSERT_GE(noticeFrom, 0) << "no notice after the refused key";
  ASSERT_GT(noticeUntil, noticeFrom) << expected.rbegin()->second;
  ASSERT_LT(noticeUntil, 600);
  for (const auto& [retrace, title] : got) {
    auto it = expected.find(retrace);
    ASSERT_NE(it, expected.end()) << "a pass at retrace " << retrace;
    EXPECT_EQ(title, it->second) << "at retrace " << retrace;
  }
  // The sleeping loop ran the pass that took the notice away, and slept
  // before and after it.
  EXPECT_EQ(got.count(noticeUntil), 1u) << noticeUntil;
  EXPECT_LT(got.size() * 3, expected.size());
}

}  // namespace
}  // namespace vtx::test
