// The quick way to run a stimulus through a circuit whose result does not
// depend on the order of the zero-delay evaluation (model/evaluation_order.h).
//
// Its gates are put in topological order over flat arrays, each a lookup in
// an 8-entry truth table, and a stimulus evaluates only the gates whose
// inputs changed, each once, in that order; flip-flops capture in rounds
// exactly as Evaluate's iterations capture them.
//
// Why this gives every state and previous state Evaluate gives, for such a
// circuit starting settled (every state a fixed point of a pass, every
// previous state equal to its state) and stimulated by its clocks or one of
// its buttons: in the round after a stimulus or a commit only the rows
// driven from that moment change. Without loops, the passes in row order
// reach the one fixed point that the topological order reaches, for every
// gate. A latch sees its enable change at most once in a round (the enable
// comes from a clock, a button or a flip-flop through NOT and NODE only),
// and in that round its data stays still, so passing through intermediate
// values makes no difference either; a flip-flop reads its data only after
// the round has settled. No flip-flop captures twice, so the rounds end
// long before Evaluate's limit of `count` iterations, with nothing left to
// settle for its last single pass.
#pragma once
#include <cstdint>

#include "model/circuit.h"

namespace vtx {

struct LevelisedCircuit {
  static constexpr int WORDS = (MAX_OBJECTS + 63) / 64;
  static constexpr int ALWAYS_TRUE = MAX_OBJECTS;  // the value an unconnected input reads

  uint64_t build = 0;  // a number of its own for every BuildLevelised
  int count = 0;
  uint8_t value[MAX_OBJECTS + 1];  // each row's state as 0 or 1
  // Per row: whether it clocks a flip-flop (its previous state then
  // matters until the round ends), the gates that read it (by their place
  // in the order), and the flip-flops it clocks with their data sources.
  uint8_t clocksFlipFlops[MAX_OBJECTS];
  int16_t readersStart[MAX_OBJECTS + 1];
  uint16_t readers[2 * MAX_OBJECTS];
  int16_t clockedStart[MAX_OBJECTS + 1];
  int16_t clockedRow[MAX_OBJECTS];
  uint16_t clockedData[MAX_OBJECTS];
  // The gates (and NODEs, TERMINALs, LATCHes) in topological order.
  struct Gate {
    uint16_t row, a, b;  // a and b: rows read, ALWAYS_TRUE when unconnected
    uint16_t table;      // new value = bit (a | b << 1 | old << 2) of the table
  };
  Gate gates[MAX_OBJECTS];
  int gateCount = 0;
  int16_t clocks[MAX_OBJECTS];  // the CLOCK rows
  int clockCount = 0;

  // Working lists, empty between stimuli.
  uint64_t pending[WORDS];                        // gates to evaluate, by place
  bool anyPending = false;
  int16_t risen[MAX_OBJECTS];                      // clock rows changed in this round
  int risenCount = 0;
  int16_t capturing[MAX_OBJECTS];                  // flip-flops that saw a rising edge
  uint8_t captured[MAX_OBJECTS];                   // and what they take
};

// Builds `net` for the table as it is. False when the circuit's result may
// depend on the order of evaluation, or the table holds what the quick way
// does not take (a reference to a LABEL or outside the rows in use).
bool BuildLevelised(LevelisedCircuit& net);

// Takes in the table's states; false when one of them is neither true nor
// false (only an outside hand can put such a value there).
bool LoadLevelisedStates(LevelisedCircuit& net);

// From a settled table: TickClocks (every CLOCK inverted, at least one) or
// ToggleButton (row `button`, a BUTTON), then the evaluation, writing every
// changed state and previous state into the table. Returns false if the
// rounds did not end within the limit (which the reasoning above rules out).
bool LevelisedTick(LevelisedCircuit& net);
bool LevelisedToggle(LevelisedCircuit& net, int button);

// Puts `net.value` into the table after something else ran ticks on it:
// every state, and every previous state equal to it (as after any tick).
void StoreLevelisedStates(const LevelisedCircuit& net);

// The truth tables of the gates (new value = bit (a | b << 1 | old << 2)).
constexpr uint8_t AND_TABLE = 0x88, OR_TABLE = 0xEE, XOR_TABLE = 0x66, FOLLOW_A = 0xAA;
constexpr uint8_t NAND_TABLE = 0x77, NOR_TABLE = 0x11, NOT_TABLE = 0x55;
constexpr uint8_t LATCH_TABLE = 0xB8;  // enable (b) ? data (a) : old

}  // namespace vtx
