// The order analysis: loops, clock rounds and data that races its clock.
#include "model/evaluation_order.h"

#include <algorithm>
#include <map>
#include <set>

#include "model/circuit.h"

namespace vtx {

bool IsGate(int16_t type) {
  switch (type) {
    case AND: case OR: case NOT: case NAND: case NOR: case XOR:
    case NAND_DEMORGAN: case NOR_DEMORGAN: case NOT_DEMORGAN: return true;
    default: return false;
  }
}

namespace {

bool OneInput(int16_t type) {
  return type == NOT || type == NOT_DEMORGAN || type == NODE || type == TERMINAL;
}
// Rows whose value follows their inputs at once (a latch counts: while
// enabled it is a wire).
bool Follows(int16_t type) { return IsGate(type) || type == NODE || type == TERMINAL || type == LATCH; }
bool PassesClock(int16_t type) { return type == NOT || type == NOT_DEMORGAN || type == NODE; }

const CircuitObject& Row(int i) { return circuit.rows[i]; }

std::vector<int> Inputs(int i) {
  std::vector<int> in;
  const CircuitObject& o = Row(i);
  if (o.inputA >= 0) in.push_back(o.inputA);
  if (!OneInput(o.type) && o.inputB >= 0) in.push_back(o.inputB);
  return in;
}

// What changes together: all clocks toggle at once; each button alone.
constexpr int CLOCKS = -2, NEVER = -1;
struct Moment {
  int stimulus = NEVER;  // CLOCKS, a button's row, or NEVER
  int round = 0;
  bool operator<(const Moment& o) const { return stimulus != o.stimulus ? stimulus < o.stimulus : round < o.round; }
};

// Where a clock or enable comes from, through NOT and NODE only.
struct Root {
  int row = -1;      // the CLOCK, BUTTON or FLIP_FLOP, or the row that stops the walk
  bool ok = true;    // false: a row of another type drives it
};

Root FindRoot(int source) {
  Root root;
  for (int steps = 0; source >= 0 && steps <= circuit.count; ++steps) {
    const int16_t type = Row(source).type;
    if (type == CLOCK || type == BUTTON || type == FLIP_FLOP) {
      root.row = source;
      return root;
    }
    if (!PassesClock(type)) {
      root.row = source;
      root.ok = false;
      return root;
    }
    source = Row(source).inputA;
  }
  return root;  // unconnected at the end: a constant, never an edge
}

class Analysis {
 public:
  explicit Analysis(const RowDescriber& describe) : Describe(describe) {
    moment.assign(static_cast<size_t>(circuit.count), Moment{});
    FindLoops();
    FindClockRounds();
    if (!loops) CheckData();
  }
  std::vector<std::string> problems;

 private:
  const RowDescriber& Describe;
  std::vector<Moment> moment;  // of each CLOCK, BUTTON and FLIP_FLOP
  bool loops = false;
  std::vector<std::map<Moment, int>> support;  // per row: moments it follows, with one source each
  std::vector<bool> supportDone;

  void FindLoops() {
    // Depth-first search over the rows that follow their inputs; a row met
    // again while still on the path closes a loop.
    const size_t n = static_cast<size_t>(circuit.count);
    std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> path;
    std::set<std::set<int>> reported;
    std::function<void(int)> visit = [&](int i) {
      state[static_cast<size_t>(i)] = 1;
      path.push_back(i);
      for (int s : Inputs(i)) {
        if (!Follows(Row(s).type)) continue;
        if (state[static_cast<size_t>(s)] == 1) {
          auto from = std::find(path.begin(), path.end(), s);
          std::vector<int> ring(from, path.end());
          std::set<int> key(ring.begin(), ring.end());
          if (!reported.insert(key).second) continue;
          // Listed in the direction the signal flows.
          std::string text;
          for (auto it = ring.rbegin(); it != ring.rend(); ++it) text += Describe(*it) + " -> ";
          problems.push_back("a loop through gates, nodes or latches: " + text + "object " + std::to_string(i) +
                             ": what it settles to depends on the order of evaluation");
          loops = true;
        } else if (state[static_cast<size_t>(s)] == 0) {
          visit(s);
        }
      }
      path.pop_back();
      state[static_cast<size_t>(i)] = 2;
    };
    for (int i = 0; i < circuit.count; ++i)
      if (Follows(Row(i).type) && state[static_cast<size_t>(i)] == 0) visit(i);
  }

  // The round in which each flip-flop captures, counted from the stimulus
  // that starts its chain of clocks.
  void FindClockRounds() {
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type == CLOCK) moment[static_cast<size_t>(i)] = {CLOCKS, 0};
      if (Row(i).type == BUTTON) moment[static_cast<size_t>(i)] = {i, 0};
    }
    std::vector<int> clockRoot(static_cast<size_t>(circuit.count), -1);
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type != FLIP_FLOP) continue;
      const Root root = FindRoot(Row(i).inputB);
      if (!root.ok)
        problems.push_back("the clock of " + Describe(i) + " comes from " + Describe(root.row) +
                           ": a clock must be a CLOCK, a BUTTON or another flip-flop's output, directly or through "
                           "NOT and NODE only, or the edge it sees depends on the order of evaluation");
      else
        clockRoot[static_cast<size_t>(i)] = root.row;
    }
    std::set<std::set<int>> reported;
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type != FLIP_FLOP) continue;
      // Follow the chain of clocks back to a CLOCK or BUTTON.
      std::vector<int> chain = {i};
      int at = clockRoot[static_cast<size_t>(i)];
      while (at >= 0 && Row(at).type == FLIP_FLOP && std::find(chain.begin(), chain.end(), at) == chain.end()) {
        chain.push_back(at);
        at = clockRoot[static_cast<size_t>(at)];
      }
      if (at >= 0 && Row(at).type == FLIP_FLOP) {  // came back to the chain: a ring
        auto from = std::find(chain.begin(), chain.end(), at);
        std::vector<int> ring(from, chain.end());
        if (reported.insert(std::set<int>(ring.begin(), ring.end())).second) {
          std::string text;
          for (auto it = ring.rbegin(); it != ring.rend(); ++it) text += Describe(*it) + " -> ";
          problems.push_back("a ring of flip-flops clocking each other: " + text + "object " + std::to_string(ring.back()) +
                             ": which one changes first depends on the order of evaluation");
        }
        continue;
      }
      if (at < 0) continue;  // an unconnected or failed chain: never clocked
      const Moment start = moment[static_cast<size_t>(at)];
      moment[static_cast<size_t>(i)] = {start.stimulus, static_cast<int>(chain.size())};
    }
  }

  // The moments at which row i's value can change, each with a source.
  const std::map<Moment, int>& Support(int i) {
    const size_t k = static_cast<size_t>(i);
    if (supportDone[k]) return support[k];
    supportDone[k] = true;
    const int16_t type = Row(i).type;
    if (type == CLOCK || type == BUTTON || type == FLIP_FLOP) {
      if (moment[k].stimulus != NEVER) support[k][moment[k]] = i;
    } else if (Follows(type)) {
      for (int s : Inputs(i))
        for (const auto& [m, source] : Support(s)) support[k].emplace(m, source);
    }
    return support[k];
  }

  void CheckData() {
    support.assign(static_cast<size_t>(circuit.count), {});
    supportDone.assign(static_cast<size_t>(circuit.count), false);
    for (int i = 0; i < circuit.count; ++i) {
      const int16_t type = Row(i).type;
      if (type == FLIP_FLOP) {
        const Moment m = moment[static_cast<size_t>(i)];
        if (m.stimulus == NEVER || Row(i).inputA < 0) continue;
        const Moment clock = {m.stimulus, m.round - 1};
        auto found = Support(Row(i).inputA).find(clock);
        if (found != Support(Row(i).inputA).end())
          problems.push_back("the data of " + Describe(i) + " depends through gates on " + Describe(found->second) +
                             ", which changes at the same moment as its clock: whether it takes the old or the new "
                             "value depends on the order of evaluation");
      } else if (type == LATCH) {
        if (Row(i).inputB < 0) continue;  // always enabled: a wire
        const Root root = FindRoot(Row(i).inputB);
        if (!root.ok) {
          problems.push_back("the enable of " + Describe(i) + " comes from " + Describe(root.row) +
                             ": like a clock, an enable must be a CLOCK, a BUTTON or a flip-flop's output, directly "
                             "or through NOT and NODE only, or a passing glitch may open it");
          continue;
        }
        if (root.row < 0 || Row(i).inputA < 0) continue;
        const Moment enable = moment[static_cast<size_t>(root.row)];
        if (enable.stimulus == NEVER) continue;
        auto found = Support(Row(i).inputA).find(enable);
        if (found != Support(Row(i).inputA).end())
          problems.push_back("the data of " + Describe(i) + " depends through gates on " + Describe(found->second) +
                             ", which changes at the same moment as its enable: what it holds depends on the order "
                             "of evaluation");
      }
    }
  }
};

}  // namespace

std::vector<std::string> OrderDependence(const RowDescriber& describe) {
  return Analysis(describe).problems;
}

}  // namespace vtx
