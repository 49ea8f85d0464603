// Whether the circuit's result depends on the order of the zero-delay
// evaluation.
//
// The program settles gates by repeated passes in row order and handles
// flip-flops in rounds: a clock toggle is round 0, flip-flops clocked by a
// clock capture in round 1, flip-flops clocked by those in round 2, and so
// on. An evaluation in any other order (a Verilog simulator's, or a
// levelised one) agrees with it when nothing depends on the order inside a
// round: no loop through gates, clocks and enables that cannot glitch (one
// source, through NOT and NODE only), and no flip-flop data or latch data
// that changes in the very round its clock or enable does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtx {

// Names a row in the reasons (the caller knows the signals' names).
using RowDescriber = std::function<std::string(int row)>;

// Every reason why the result of the circuit in the table depends on the
// order of evaluation, each naming the rows involved; empty when it does not.
std::vector<std::string> OrderDependence(const RowDescriber& describe);

// The two-input and one-input gates, DeMorgan forms included.
bool IsGate(int16_t type);

}  // namespace vtx
