// Presses and ticks: a trace run as the program would run it.
#include "analysis/stimuli.h"

#include <algorithm>
#include <limits>

#include "model/circuit.h"
#include "model/logic.h"

namespace vtx::analysis {

namespace {

std::string ButtonNames(const std::vector<Signal>& buttons) {
  if (buttons.empty()) return "the circuit has no button";
  std::string names;
  for (const Signal& b : buttons) names += (names.empty() ? "" : ", ") + b.name;
  return "buttons: " + names;
}

const char* KindName(SignalKind kind) {
  switch (kind) {
    case SignalKind::BUTTON: return "a button";
    case SignalKind::TERMINAL: return "a TERMINAL";
    case SignalKind::CLOCK: return "a CLOCK";
    case SignalKind::FLIP_FLOP: return "a FLIP_FLOP";
    case SignalKind::LATCH: return "a LATCH";
  }
  return "?";
}

}  // namespace

std::vector<ButtonPress> ParsePresses(const std::string& text, const std::vector<Signal>& buttons, uint64_t maxTick) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos)
    throw Failure{STATUS_BAD_INPUT, "--press takes NAME@TICK[,TICK...], not \"" + text + "\""};
  const std::string name = text.substr(0, at);
  const Signal* button = nullptr;
  for (const Signal& b : buttons)
    if (SameName(b.name, name)) button = &b;
  if (!button) {
    // Say what the name is, when it names something else.
    const CircuitSignals all = FindSignals();
    std::string what = "no button is named \"" + name + "\"";
    for (const auto* list : {&all.terminals, &all.clocks, &all.memories})
      for (const Signal& s : *list)
        if (SameName(s.name, name)) what = s.name + " is " + KindName(s.kind) + ", not a button";
    throw Failure{STATUS_BAD_INPUT, what + " (" + ButtonNames(buttons) + ")"};
  }
  std::vector<ButtonPress> presses;
  size_t start = at + 1;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string tick = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (tick.empty() || tick.size() > 19 || tick.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(tick) > maxTick)
      throw Failure{STATUS_BAD_INPUT, "--press " + text + ": tick \"" + tick + "\" is not a whole number from 0 to " +
                                          std::to_string(maxTick)};
    presses.push_back({std::stoull(tick), button->row, -1});
    if (comma == std::string::npos) return presses;
    start = comma + 1;
  }
}

TraceRun::TraceRun(std::vector<ButtonPress> list) : presses(std::move(list)) {
  std::stable_sort(presses.begin(), presses.end(), [](const ButtonPress& a, const ButtonPress& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.row < b.row;
  });
  for (int i = 0; i < circuit.count; ++i) clocked |= circuit.rows[i].type == CLOCK;
  anchor.resize(static_cast<size_t>(circuit.count));
}

// The presses of `tick`.
void TraceRun::Press(uint64_t tick) {
  for (; nextPress < presses.size() && presses[nextPress].tick <= tick; ++nextPress) {
    const ButtonPress& p = presses[nextPress];
    if (p.tick < tick) continue;  // a tick already passed
    const bool on = circuit.rows[p.row].state != FALSE_VALUE;
    if (p.value < 0 || (p.value == 1) != on) ToggleButton(p.row);
  }
}

void TraceRun::RunTo(uint64_t target, bool skipRepeats) {
  if (started && target <= reached) return;
  if (!started) {
    Press(0);
    started = true;
  }
  // Each tick with a press on its own; the ticks between as one stretch.
  for (uint64_t tick = reached + 1; tick <= target;) {
    const uint64_t pressTick = nextPress < presses.size() ? presses[nextPress].tick : std::numeric_limits<uint64_t>::max();
    if (pressTick <= tick) {
      Press(tick);
      if (clocked) TickClocks();
      ++tick;
      continue;
    }
    const uint64_t last = std::min(target, pressTick - 1);
    RunStretch(tick, last, skipRepeats);
    tick = last + 1;
  }
  reached = target;
}

namespace {
// A stretch is first looked at tick by tick for this many ticks, which finds
// the short periods of most circuits at once.
constexpr uint64_t FIRST_LOOK = 1024;
// A circuit whose ticks go the quick way (model/levelised.h) runs up to
// this many ticks in one go without looking (well under a second, and
// the stretch may go native in vtxtool); a longer stretch, or one of a
// circuit that runs the slow way, is looked at again and again.
constexpr uint64_t LONG_STRETCH = uint64_t{1} << 24;
}  // namespace

// Ticks `first` to `last`, none with a press.
void TraceRun::RunStretch(uint64_t first, uint64_t last, bool skipRepeats) {
  if (!clocked) return;  // without a CLOCK a tick changes nothing
  if (!skipRepeats || last - first < 2 * FIRST_LOOK) {
    TickClocksRepeatedly(last - first + 1);
    return;
  }
  // Looks (tick by tick, comparing states) and runs (not looking, so they
  // may go a faster way) in turn: a look of n ticks finds a period up to
  // about n / 2, and each run is 7 times its look, so that a period is
  // found after some 16 times its length while 7 ticks in 8 are not looked
  // at.
  uint64_t tick = first;
  for (uint64_t look = FIRST_LOOK;; look *= 2) {
    const uint64_t quickBefore = QuickStimuli();
    const uint64_t looked = std::min(look, last - tick + 1);
    tick = LookForRepeat(tick, last, look);
    if (tick > last) return;
    const bool quick = QuickStimuli() - quickBefore >= looked / 2;
    const uint64_t left = last - tick + 1;
    const uint64_t run = quick && left <= LONG_STRETCH ? left : std::min(left, 7 * look);
    TickClocksRepeatedly(run);
    tick += run;
    if (tick > last) return;
  }
}

// Runs ticks from `first` on, one at a time, for up to `look` ticks and not
// past `last`, keeping the states at the first, second, third, fifth, ninth
// ... of them in turn; a later tick with the same states closes a period,
// and then whole periods up to `last` are left out and the rest run. Returns
// the next tick to run.
uint64_t TraceRun::LookForRepeat(uint64_t first, uint64_t last, uint64_t look) {
  const uint64_t end = std::min(last, first + look - 1);
  const size_t count = anchor.size();
  uint64_t anchorTick = 0;
  bool haveAnchor = false;
  for (uint64_t tick = first; tick <= end; ++tick) {
    TickClocks();
    if (haveAnchor) {
      size_t i = 0;
      while (i < count && circuit.rows[i].state == anchor[i]) ++i;
      if (i == count) {
        const uint64_t period = tick - anchorTick;
        tick += (last - tick) / period * period;
        if (tick < last) TickClocksRepeatedly(last - tick);
        return last + 1;
      }
    }
    const uint64_t offset = tick - first;
    if ((offset & (offset - 1)) == 0) {
      for (size_t i = 0; i < count; ++i) anchor[i] = circuit.rows[i].state;
      anchorTick = tick;
      haveAnchor = true;
    }
  }
  return end + 1;
}

}  // namespace vtx::analysis
