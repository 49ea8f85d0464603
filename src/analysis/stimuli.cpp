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

bool SameStates(const std::vector<Truth>& kept) {
  for (size_t i = 0; i < kept.size(); ++i)
    if (circuit.rows[i].state != kept[i]) return false;
  return true;
}

std::vector<Truth> States() {
  std::vector<Truth> states(static_cast<size_t>(circuit.count));
  for (size_t i = 0; i < states.size(); ++i) states[i] = circuit.rows[i].state;
  return states;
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
}

void TraceRun::Step(uint64_t tick) {
  for (; nextPress < presses.size() && presses[nextPress].tick <= tick; ++nextPress) {
    const ButtonPress& p = presses[nextPress];
    if (p.tick < tick) continue;  // a tick already passed
    const bool on = circuit.rows[p.row].state != FALSE_VALUE;
    if (p.value < 0 || (p.value == 1) != on) ToggleButton(p.row);
  }
  if (tick > 0 && clocked) TickClocks();
}

void TraceRun::RunTo(uint64_t target, bool skipRepeats) {
  if (started && target <= reached) return;
  uint64_t tick = started ? reached + 1 : 0;
  started = true;
  // States at ticks base, base+1, base+2, base+4 ... are kept in turn; a
  // later tick with the same states closes a period (a stretch without a
  // press, so each tick's states follow from the previous tick's alone).
  std::vector<Truth> anchor;
  uint64_t anchorTick = 0, base = tick;
  bool haveAnchor = false;
  for (; tick <= target; ++tick) {
    const size_t before = nextPress;
    Step(tick);
    if (!skipRepeats) continue;
    if (nextPress != before) {  // a press at this tick: a new stretch begins
      haveAnchor = false;
      base = tick;
    }
    const uint64_t pressTick = nextPress < presses.size() ? presses[nextPress].tick : std::numeric_limits<uint64_t>::max();
    const uint64_t free = std::min(target, pressTick - 1);  // the last tick reached without another press
    if (haveAnchor && SameStates(anchor)) {
      const uint64_t period = tick - anchorTick;
      if (free > tick) tick += (free - tick) / period * period;
      haveAnchor = false;
      base = tick;
      continue;
    }
    const uint64_t offset = tick - base;
    if ((offset & (offset - 1)) == 0) {
      anchor = States();
      anchorTick = tick;
      haveAnchor = true;
    }
  }
  reached = target;
}

}  // namespace vtx::analysis
