#include "model/levelised.h"

#include <string>

#include "model/evaluation_order.h"

namespace vtx {

namespace {

// The rows whose value follows their inputs at once; every other row is a
// source during a round (a flip-flop, a button, a clock, a constant).
bool IsFollower(int16_t type) { return IsGate(type) || type == NODE || type == TERMINAL || type == LATCH; }

bool OneInput(int16_t type) { return type == NOT || type == NOT_DEMORGAN || type == NODE || type == TERMINAL; }

uint8_t TableOf(int16_t type) {
  switch (type) {
    case AND: return AND_TABLE;
    case OR: return OR_TABLE;
    case XOR: return XOR_TABLE;
    case NAND: case NAND_DEMORGAN: return NAND_TABLE;
    case NOR: case NOR_DEMORGAN: return NOR_TABLE;
    case NOT: case NOT_DEMORGAN: return NOT_TABLE;
    case LATCH: return LATCH_TABLE;
    default: return FOLLOW_A;  // NODE, TERMINAL
  }
}

// The references must name rows in use that are not LABELs: the order
// analysis follows them, and the quick way reads them as 0 or 1.
bool ReferencesFit(int count) {
  auto fits = [&](int16_t ref) { return ref < 0 || (ref < count && circuit.rows[ref].type != LABEL); };
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != LABEL && (!fits(o.inputA) || !fits(o.inputB))) return false;
  }
  return true;
}

uint16_t Source(int16_t ref) { return static_cast<uint16_t>(ref < 0 ? LevelisedCircuit::ALWAYS_TRUE : ref); }

// The gates in topological order (Kahn's); false if some are left in a loop.
bool OrderGates(LevelisedCircuit& net) {
  const int count = net.count;
  int16_t waiting[MAX_OBJECTS] = {};  // follower inputs not yet placed
  int16_t ready[MAX_OBJECTS];
  int readyCount = 0, followers = 0;
  // The followers that read each row, to release them as it is placed.
  int16_t start[MAX_OBJECTS + 1] = {}, list[2 * MAX_OBJECTS];
  auto each = [&](auto&& visit) {
    for (int i = 0; i < count; ++i) {
      const CircuitObject& o = circuit.rows[i];
      if (!IsFollower(o.type)) continue;
      if (o.inputA >= 0 && IsFollower(circuit.rows[o.inputA].type)) visit(o.inputA, i);
      if (!OneInput(o.type) && o.inputB >= 0 && IsFollower(circuit.rows[o.inputB].type)) visit(o.inputB, i);
    }
  };
  each([&](int source, int reader) {
    ++start[source + 1];
    ++waiting[reader];
  });
  for (int i = 0; i < count; ++i) start[i + 1] = static_cast<int16_t>(start[i + 1] + start[i]);
  int16_t fill[MAX_OBJECTS];
  for (int i = 0; i < count; ++i) fill[i] = start[i];
  each([&](int source, int reader) { list[fill[source]++] = static_cast<int16_t>(reader); });
  for (int i = 0; i < count; ++i) {
    if (!IsFollower(circuit.rows[i].type)) continue;
    ++followers;
    if (waiting[i] == 0) ready[readyCount++] = static_cast<int16_t>(i);
  }
  net.gateCount = 0;
  for (int k = 0; k < readyCount; ++k) {
    const int i = ready[k];
    const CircuitObject& o = circuit.rows[i];
    const bool one = OneInput(o.type);
    net.gates[net.gateCount++] = {static_cast<uint16_t>(i), Source(o.inputA),
                                  one ? static_cast<uint16_t>(LevelisedCircuit::ALWAYS_TRUE) : Source(o.inputB),
                                  TableOf(o.type)};
    for (int r = start[i]; r < start[i + 1]; ++r)
      if (--waiting[list[r]] == 0) ready[readyCount++] = list[r];
  }
  return net.gateCount == followers;
}

void LinkReaders(LevelisedCircuit& net) {
  const int count = net.count;
  int16_t degree[MAX_OBJECTS + 1] = {};
  auto each = [&](auto&& visit) {
    for (int g = 0; g < net.gateCount; ++g) {
      const LevelisedCircuit::Gate& gate = net.gates[g];
      if (gate.a < count) visit(gate.a, g);
      if (gate.b < count && gate.b != gate.a) visit(gate.b, g);
      // A latch reads its own old value too, but only when its inputs move.
    }
  };
  each([&](int source, int) { ++degree[source]; });
  net.readersStart[0] = 0;
  for (int i = 0; i < count; ++i) net.readersStart[i + 1] = static_cast<int16_t>(net.readersStart[i] + degree[i]);
  int16_t fill[MAX_OBJECTS];
  for (int i = 0; i < count; ++i) fill[i] = net.readersStart[i];
  each([&](int source, int g) { net.readers[fill[source]++] = static_cast<uint16_t>(g); });

  int16_t clocked[MAX_OBJECTS + 1] = {};
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == FLIP_FLOP && o.inputB >= 0) ++clocked[o.inputB];
  }
  net.clockedStart[0] = 0;
  for (int i = 0; i < count; ++i) {
    net.clockedStart[i + 1] = static_cast<int16_t>(net.clockedStart[i] + clocked[i]);
    net.clocksFlipFlops[i] = clocked[i] > 0;
  }
  for (int i = 0; i < count; ++i) fill[i] = net.clockedStart[i];
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != FLIP_FLOP || o.inputB < 0) continue;
    const int at = fill[o.inputB]++;
    net.clockedRow[at] = static_cast<int16_t>(i);
    net.clockedData[at] = Source(o.inputA);
  }
  net.clockCount = 0;
  for (int i = 0; i < count; ++i)
    if (circuit.rows[i].type == CLOCK) net.clocks[net.clockCount++] = static_cast<int16_t>(i);
}

// A row takes a new value: into the table, and its readers wait. Its
// previous state catches up at once, unless it clocks a flip-flop: then
// the round's end compares the two first, as Evaluate's copy does.
inline void Change(LevelisedCircuit& net, int row, uint8_t v) {
  net.value[row] = v;
  const Truth state = static_cast<Truth>(-static_cast<int>(v));
  circuit.rows[row].state = state;
  if (net.clocksFlipFlops[row])
    net.risen[net.risenCount++] = static_cast<int16_t>(row);
  else
    circuit.previousState[row] = state;
  const uint16_t* reader = net.readers + net.readersStart[row];
  const uint16_t* const end = net.readers + net.readersStart[row + 1];
  if (reader != end) net.anyPending = true;
  for (; reader != end; ++reader) net.pending[*reader >> 6] |= uint64_t{1} << (*reader & 63);
}

// Every waiting gate once, in topological order: a gate's readers come
// after it, so they are marked ahead of the scan (in this word, they join
// the bits still to visit).
void Settle(LevelisedCircuit& net) {
  if (!net.anyPending) return;
  net.anyPending = false;
  const int words = (net.gateCount + 63) >> 6;
  const uint8_t* const value = net.value;
  for (int w = 0; w < words; ++w) {
    uint64_t bits = net.pending[w];
    net.pending[w] = 0;
    while (bits) {
      const int g = (w << 6) | __builtin_ctzll(bits);
      bits &= bits - 1;
      const LevelisedCircuit::Gate gate = net.gates[g];
      const unsigned old = value[gate.row];
      const unsigned v = (gate.table >> (value[gate.a] | value[gate.b] << 1 | old << 2)) & 1;
      if (v == old) continue;
      Change(net, gate.row, static_cast<uint8_t>(v));
      bits |= net.pending[w];
      net.pending[w] = 0;
    }
  }
}

// Evaluate's iterations: settle, let every flip-flop whose clock rose
// capture (all against the same values), bring the clock rows' previous
// states up to date, commit; until a round captures nothing.
bool Rounds(LevelisedCircuit& net) {
  for (int round = 0; round < net.count; ++round) {
    Settle(net);
    int n = 0;
    for (int k = 0; k < net.risenCount; ++k) {
      const int r = net.risen[k];
      Truth& previous = circuit.previousState[r];
      if (previous == FALSE_VALUE && net.value[r]) {
        for (int c = net.clockedStart[r], end = net.clockedStart[r + 1]; c < end; ++c) {
          net.capturing[n] = net.clockedRow[c];
          net.captured[n++] = net.value[net.clockedData[c]];
        }
      }
      previous = circuit.rows[r].state;
    }
    net.risenCount = 0;
    if (n == 0) return true;
    for (int k = 0; k < n; ++k) {
      const int f = net.capturing[k];
      if (net.value[f] != net.captured[k]) Change(net, f, net.captured[k]);
    }
  }
  Settle(net);  // never reached for the circuits this is built for
  return false;
}

}  // namespace

static_assert(NAND_TABLE == static_cast<uint8_t>(~AND_TABLE) && NOR_TABLE == static_cast<uint8_t>(~OR_TABLE) &&
              NOT_TABLE == static_cast<uint8_t>(~FOLLOW_A));

bool BuildLevelised(LevelisedCircuit& net) {
  static uint64_t builds = 0;
  net.build = ++builds;
  net.count = circuit.count;
  net.gateCount = net.clockCount = net.risenCount = 0;
  if (!ReferencesFit(net.count)) return false;
  if (!OrderDependence([](int) { return std::string(); }).empty()) return false;
  if (!OrderGates(net)) return false;
  LinkReaders(net);
  for (uint64_t& w : net.pending) w = 0;
  return true;
}

bool LoadLevelisedStates(LevelisedCircuit& net) {
  for (int i = 0; i < net.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == LABEL) continue;
    if (o.state != TRUE_VALUE && o.state != FALSE_VALUE) return false;
    net.value[i] = o.state != FALSE_VALUE;
  }
  net.value[LevelisedCircuit::ALWAYS_TRUE] = 1;
  return true;
}

bool LevelisedTick(LevelisedCircuit& net) {
  for (int k = 0; k < net.clockCount; ++k) {
    const int c = net.clocks[k];
    Change(net, c, net.value[c] ^ 1);
  }
  return Rounds(net);
}

void StoreLevelisedStates(const LevelisedCircuit& net) {
  for (int i = 0; i < net.count; ++i) {
    if (circuit.rows[i].type == LABEL) continue;
    circuit.rows[i].state = circuit.previousState[i] = static_cast<Truth>(-static_cast<int>(net.value[i]));
  }
}

bool LevelisedToggle(LevelisedCircuit& net, int button) {
  Change(net, button, net.value[button] ^ 1);
  return Rounds(net);
}

}  // namespace vtx
