// A strict reading of a circuit file, for tools that must tell a user what is
// wrong with a file instead of loading what they can of it. LoadCircuit is
// lenient on purpose (it beeps, drops bad rows and cuts bad references); this
// reads the same bytes with the same number syntax (ReadNumber itself) and
// names each problem with the line it is on.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

struct CircuitProblem {
  int line;             // 1-based line of the file
  std::string message;  // what is wrong, in words a user can act on
};

// Problems found in the text of a circuit file, in file order; empty when
// LoadCircuit would take every object exactly as written. Checks: a count of
// 0..500 alone on its line, each object on a line of its own with six
// numbers, every number within 16 bits, types 1..16, states -1 or 0 (LABELs
// excepted), references of -1 or to a non-LABEL object of the file, nothing
// but blanks after the last object. Stops after `maxProblems` problems, and
// at the first problem that makes the rest of the file unreadable (a bad
// count, a missing number, a broken line layout).
std::vector<CircuitProblem> CheckCircuitText(std::string_view bytes, size_t maxProblems = 10);

}  // namespace vtx
