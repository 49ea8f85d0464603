// Expected tables: what a teacher or a script says a circuit must do, as a
// small CSV file, and the comparison of the loaded circuit with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/failure.h"
#include "analysis/stimuli.h"
#include "analysis/truth_table.h"

namespace vtx::analysis {

struct ExpectedTable {
  std::string path;
  bool trace = false;                // the first column is "tick"
  std::vector<std::string> columns;  // signal names (the tick column left out)
  int headerLine = 0;
  struct Row {
    int line = 0;
    uint64_t tick = 0;
    std::vector<int8_t> values;  // 0, 1, or -1 for "x" (any)
  };
  std::vector<Row> rows;
};

// Parses an expected table: a header of names and rows of 0, 1 or x,
// separated by commas (or semicolons or TABs, as the header shows); blank
// lines and lines starting with '#' are skipped. Failure (2) with
// "PATH:LINE: message" when it cannot be read, names a tick beyond
// MAX_EXPECTED_TICK, or (a trace) gives a signal two values at one tick.
ExpectedTable ParseExpected(const std::string& text, const std::string& path);

// The expected table is at fault, not the circuit compared with it.
struct ExpectedTableFailure : Failure {};

// Which columns of a truth table are inputs is known only from circuits:
// for each column, in how many of the circuits looked at it names a button,
// and in how many a terminal.
struct ColumnRoles {
  int circuits = 0;
  std::vector<int> asButton, asOther;
};
// Adds what the loaded circuit says.
void NoteColumnRoles(const ExpectedTable& expected, ColumnRoles& roles);
// The faults of a truth table that the roles reveal, before anything is
// graded (ExpectedTableFailure): an x in a column that is a button in every
// circuit naming it, or two rows with the same inputs and different outputs
// (an output: a column that is a terminal in every circuit naming it). Rows
// that agree wherever neither has x are no contradiction. A trace's
// contradictions are found as it is read.
void CheckTruthTable(const ExpectedTable& expected, const ColumnRoles& roles);

// Compares the loaded circuit with `expected` (its truth table, or its trace
// up to the last tick named, the button columns of a trace setting the
// buttons). Empty when they agree, else the first difference in words, and
// in *line the expected table's line that differs (0 when no row is to
// blame, as for a missing signal or an input given as x).
std::string CompareWithCircuit(const ExpectedTable& expected, int* line = nullptr);

// Which rows of `table` (a truth table of the loaded circuit) have an output
// that an expected row for the same inputs gives otherwise: one flag per
// row. Failure (2) when the expected table is a trace; Failure (1) when it
// names a signal the circuit does not have, leaves an input out or gives one
// as x.
std::vector<bool> RowsDiffering(const ExpectedTable& expected, const TruthTable& table);

}  // namespace vtx::analysis
