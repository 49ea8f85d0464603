// Expected tables: what a teacher or a script says a circuit must do, as a
// small CSV file, and the comparison of the loaded circuit with it.
#include <algorithm>
#include <map>
#include <string>

#include "analysis/expected.h"

namespace vtx::analysis {

namespace {

std::string Strip(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

// Splits one line at `separator`, honouring double quotes as spreadsheets
// write them.
std::vector<std::string> SplitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && Strip(field).empty()) {
      quoted = wasQuoted = true;
      field.clear();
    } else if (c == separator) {
      fields.push_back(wasQuoted ? field : Strip(field));
      field.clear();
      wasQuoted = false;
    } else if (!(wasQuoted && (c == ' ' || c == '\t'))) {
      field += c;
    }
  }
  fields.push_back(wasQuoted ? field : Strip(field));
  return fields;
}

std::string JoinNames(const std::vector<Signal>& signals) {
  if (signals.empty()) return "none";
  std::string out;
  for (const Signal& s : signals) out += (out.empty() ? "" : ", ") + s.name;
  return out;
}

const Signal* FindByName(const std::vector<Signal>& signals, const std::string& name) {
  for (const Signal& s : signals)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

std::string Where(const ExpectedTable& expected, int line) {
  return "(" + expected.path + " line " + std::to_string(line) + ")";
}

// Which expected column is which input or output of the circuit.
struct ColumnMap {
  std::vector<int> inputOf, outputOf;  // per column: the button's or terminal's place, -1 none
};

// The columns matched to the signals by name; empty with the reason in
// *problem when a column names no signal or an input has no column.
// ExpectedTableFailure when an input is given as x.
ColumnMap MapColumns(const ExpectedTable& expected, const CircuitSignals& signals, std::string* problem) {
  ColumnMap map;
  map.inputOf.assign(expected.columns.size(), -1);
  map.outputOf.assign(expected.columns.size(), -1);
  std::vector<bool> inputListed(signals.buttons.size(), false);
  for (size_t c = 0; c < expected.columns.size(); ++c) {
    const std::string& name = expected.columns[c];
    for (size_t k = 0; k < signals.buttons.size(); ++k)
      if (SameName(signals.buttons[k].name, name)) map.inputOf[c] = static_cast<int>(k), inputListed[k] = true;
    for (size_t k = 0; k < signals.terminals.size(); ++k)
      if (SameName(signals.terminals[k].name, name)) map.outputOf[c] = static_cast<int>(k);
    if (map.inputOf[c] < 0 && map.outputOf[c] < 0) {
      *problem = "no input or output named " + name + " (inputs: " + JoinNames(signals.buttons) +
                 "; outputs: " + JoinNames(signals.terminals) + ")";
      return {};
    }
  }
  for (size_t k = 0; k < signals.buttons.size(); ++k)
    if (!inputListed[k]) {
      *problem = "input " + signals.buttons[k].name + " is not in " + expected.path + " (inputs: " +
                 JoinNames(signals.buttons) + ")";
      return {};
    }

  // An input given as x: check finds it before grading when the column is
  // an input wherever it is named; here it is one where elsewhere it is not.
  for (const ExpectedTable::Row& row : expected.rows)
    for (size_t c = 0; c < expected.columns.size(); ++c)
      if (map.inputOf[c] >= 0 && row.values[c] < 0) {
        *problem = expected.path + ":" + std::to_string(row.line) + ": input " + expected.columns[c] +
                   " must be 0 or 1, not x";
        return {};
      }
  return map;
}

// The table row an expected row speaks of.
uint32_t Combination(const ExpectedTable& expected, const ColumnMap& map, const ExpectedTable::Row& row, size_t n) {
  uint32_t combo = 0;
  for (size_t c = 0; c < expected.columns.size(); ++c)
    if (map.inputOf[c] >= 0 && row.values[c] == 1) combo |= 1u << (n - 1 - static_cast<size_t>(map.inputOf[c]));
  return combo;
}

// The outputs of a table row that differ from an expected row, in words.
std::string Differences(const ExpectedTable& expected, const ColumnMap& map, const ExpectedTable::Row& row,
                        const TruthTable& table, const std::vector<uint8_t>& got) {
  const size_t n = table.inputs.size();
  std::string differences;
  for (size_t c = 0; c < expected.columns.size(); ++c) {
    if (map.outputOf[c] < 0 || row.values[c] < 0) continue;
    const int value = got[n + static_cast<size_t>(map.outputOf[c])];
    if (value == row.values[c]) continue;
    differences += (differences.empty() ? "" : ", ") + table.outputs[static_cast<size_t>(map.outputOf[c])].name +
                   " is " + std::to_string(value) + ", expected " + std::to_string(row.values[c]);
  }
  return differences;
}

std::string CompareTruthTable(const ExpectedTable& expected, int* line) {
  const CircuitSignals signals = FindSignals();
  std::string problem;
  const ColumnMap map = MapColumns(expected, signals, &problem);
  if (!problem.empty()) return problem;

  const TruthTable table = BuildTruthTable(signals);
  const size_t n = table.inputs.size();
  for (const ExpectedTable::Row& row : expected.rows) {
    const std::vector<uint8_t>& got = table.rows[Combination(expected, map, row, n)];
    const std::string differences = Differences(expected, map, row, table, got);
    if (differences.empty()) continue;
    *line = row.line;
    std::string inputs;
    for (size_t k = 0; k < n; ++k)
      inputs += (k ? " " : "") + table.inputs[k].name + "=" + std::to_string(got[k]);
    return (inputs.empty() ? std::string("") : inputs + ": ") + differences + " " + Where(expected, row.line);
  }
  return "";
}

std::string CompareTrace(const ExpectedTable& expected, int* line) {
  const CircuitSignals found = FindSignals();
  const std::vector<Signal> signals = TraceSignals(found, true);
  // Each column is a signal to compare, or a button that it sets.
  std::vector<int> signalOf(expected.columns.size(), -1), buttonOf(expected.columns.size(), -1);
  for (size_t c = 0; c < expected.columns.size(); ++c) {
    if (const Signal* s = FindByName(signals, expected.columns[c])) {
      signalOf[c] = static_cast<int>(s - signals.data());
    } else if (const Signal* b = FindByName(found.buttons, expected.columns[c])) {
      buttonOf[c] = b->row;
    } else {
      return "no signal named " + expected.columns[c] + " (signals: " + JoinNames(signals) +
             (found.buttons.empty() ? "" : "; buttons: " + JoinNames(found.buttons)) + ")";
    }
  }
  // A button's value holds from its row's tick on: at that tick it is
  // clicked when it differs, as --press clicks it.
  std::vector<ButtonPress> sets;
  for (const ExpectedTable::Row& row : expected.rows)
    for (size_t c = 0; c < expected.columns.size(); ++c)
      if (buttonOf[c] >= 0 && row.values[c] >= 0) sets.push_back({row.tick, buttonOf[c], row.values[c]});

  // The rows in the order of their ticks; rows for one tick in file order.
  std::multimap<uint64_t, const ExpectedTable::Row*> byTick;
  for (const ExpectedTable::Row& row : expected.rows) byTick.emplace(row.tick, &row);
  const uint64_t lastTick = byTick.rbegin()->first;
  auto next = byTick.begin();
  std::string difference;
  RunTrace(signals, lastTick, sets, [&](uint64_t tick, const std::vector<uint8_t>& values) -> uint64_t {
    for (; next != byTick.end() && next->first == tick && difference.empty(); ++next) {
      const ExpectedTable::Row& row = *next->second;
      for (size_t c = 0; c < expected.columns.size(); ++c) {
        if (signalOf[c] < 0 || row.values[c] < 0) continue;
        const size_t k = static_cast<size_t>(signalOf[c]);
        if (values[k] == row.values[c]) continue;
        difference += (difference.empty() ? "tick " + std::to_string(tick) + ": " : ", ") + signals[k].name + " is " +
                      std::to_string(values[k]) + ", expected " + std::to_string(row.values[c]);
      }
      if (!difference.empty()) {
        difference += " " + Where(expected, row.line);
        *line = row.line;
      }
    }
    return difference.empty() && next != byTick.end() ? next->first : 0;
  });
  return difference;
}

// The first row that contradicts an earlier one: for the same tick (a
// trace) or the same values of every input column (a truth table; a row
// with x in an input is left out), a value other than x that differs from
// the earlier row's in another column. Empty when no row does.
std::string Contradiction(const ExpectedTable& table, const std::vector<bool>& input) {
  struct First {
    int8_t value = -1;
    int line = 0;
  };
  std::map<std::string, std::vector<First>> seen;
  for (const ExpectedTable::Row& row : table.rows) {
    std::string key = table.trace ? std::to_string(row.tick) : std::string();
    std::string inputs;
    bool comparable = true;
    for (size_t c = 0; c < table.columns.size() && !table.trace; ++c) {
      if (!input[c]) continue;
      comparable &= row.values[c] >= 0;
      key += static_cast<char>('0' + row.values[c]);
      inputs += (inputs.empty() ? "" : " ") + table.columns[c] + "=" + std::to_string(row.values[c]);
    }
    if (!comparable) continue;
    std::vector<First>& firsts = seen[key];
    firsts.resize(table.columns.size());
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const int8_t v = row.values[c];
      if (input[c] || v < 0) continue;
      if (firsts[c].value < 0) {
        firsts[c] = {v, row.line};
      } else if (firsts[c].value != v) {
        const std::string same = table.trace ? "tick " + std::to_string(row.tick)
                                 : inputs.empty() ? std::string("no inputs")
                                                  : "the same inputs (" + inputs + ")";
        return table.path + ":" + std::to_string(row.line) + ": this row contradicts line " +
               std::to_string(firsts[c].line) + ": " + same + ", but " + table.columns[c] + " is " +
               std::to_string(v) + " here and " + std::to_string(firsts[c].value) + " there";
      }
    }
  }
  return "";
}

}  // namespace

void NoteColumnRoles(const ExpectedTable& expected, ColumnRoles& roles) {
  roles.asButton.resize(expected.columns.size(), 0);
  roles.asOther.resize(expected.columns.size(), 0);
  ++roles.circuits;
  const CircuitSignals signals = FindSignals();
  for (size_t c = 0; c < expected.columns.size(); ++c) {
    if (FindByName(signals.buttons, expected.columns[c])) ++roles.asButton[c];
    else if (FindByName(signals.terminals, expected.columns[c])) ++roles.asOther[c];
  }
}

void CheckTruthTable(const ExpectedTable& expected, const ColumnRoles& roles) {
  if (expected.trace) return;
  // A column is surely an input when every circuit naming it has a button
  // of that name, surely an output when every one has a terminal. One
  // student's circuit can make a column unsure, never sure: the x is then
  // that circuit's failure, and the rows are compared as if it were an input.
  std::vector<bool> input(expected.columns.size());
  for (size_t c = 0; c < expected.columns.size(); ++c) {
    const int asButton = c < roles.asButton.size() ? roles.asButton[c] : 0;
    const int asOther = c < roles.asOther.size() ? roles.asOther[c] : 0;
    input[c] = asButton > 0 || asOther == 0;
    if (asButton == 0 || asOther > 0) continue;
    for (const ExpectedTable::Row& row : expected.rows)
      if (row.values[c] < 0)
        throw ExpectedTableFailure{{STATUS_BAD_INPUT, expected.path + ":" + std::to_string(row.line) + ": input " +
                                                          expected.columns[c] + " must be 0 or 1, not x (it is a "
                                                          "button in every circuit that has it)"}};
  }
  if (std::string why = Contradiction(expected, input); !why.empty())
    throw ExpectedTableFailure{{STATUS_BAD_INPUT, why}};
}

ExpectedTable ParseExpected(const std::string& text, const std::string& path) {
  ExpectedTable table;
  table.path = path;
  auto fail = [&](int line, const std::string& why) {
    throw Failure{STATUS_BAD_INPUT, path + ":" + std::to_string(line) + ": " + why};
  };
  char separator = ',';
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a spreadsheet's byte-order mark
    const std::string stripped = Strip(line);
    if (stripped.empty() || stripped[0] == '#') continue;

    if (table.headerLine == 0) {
      table.headerLine = lineNumber;
      if (stripped.find(',') == std::string::npos)
        separator = stripped.find(';') != std::string::npos ? ';' : stripped.find('\t') != std::string::npos ? '\t' : ',';
      std::vector<std::string> names = SplitFields(stripped, separator);
      if (SameName(names[0], "tick")) {
        table.trace = true;
        names.erase(names.begin());
      }
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) fail(lineNumber, "column " + std::to_string(i + 1 + table.trace) + " has no name");
        for (size_t j = 0; j < i; ++j)
          if (SameName(names[i], names[j])) fail(lineNumber, "the column " + names[i] + " is named twice");
      }
      if (names.empty()) fail(lineNumber, "the header names no signal after tick");
      table.columns = names;
      continue;
    }

    std::vector<std::string> fields = SplitFields(stripped, separator);
    const size_t wanted = table.columns.size() + (table.trace ? 1 : 0);
    if (fields.size() != wanted)
      fail(lineNumber, std::to_string(fields.size()) + " value" + (fields.size() == 1 ? "" : "s") +
                           ", but the header on line " + std::to_string(table.headerLine) + " names " +
                           std::to_string(wanted) + " columns");
    ExpectedTable::Row row;
    row.line = lineNumber;
    size_t first = 0;
    if (table.trace) {
      const std::string& t = fields[0];
      if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
        fail(lineNumber, "tick \"" + t + "\" is not a whole number from 0");
      if (t.size() > 10 || std::stoull(t) > MAX_EXPECTED_TICK)
        fail(lineNumber, "tick " + t + " is beyond the last tick a table may name (" +
                             std::to_string(MAX_EXPECTED_TICK) + ")");
      row.tick = std::stoull(t);
      first = 1;
    }
    for (size_t i = first; i < fields.size(); ++i) {
      const std::string& v = fields[i];
      if (v == "0") {
        row.values.push_back(0);
      } else if (v == "1") {
        row.values.push_back(1);
      } else if (v == "x" || v == "X" || v == "-") {
        row.values.push_back(-1);
      } else {
        fail(lineNumber, table.columns[i - first] + ": \"" + v + "\" is not 0, 1 or x (any)");
      }
    }
    table.rows.push_back(std::move(row));
  }
  if (table.headerLine == 0) fail(std::max(lineNumber, 1), "no header: the first line names the columns");
  if (table.rows.empty()) fail(table.headerLine, "no rows after the header");
  if (table.trace) {
    // Two rows for one tick must not give a signal two values.
    if (std::string why = Contradiction(table, std::vector<bool>(table.columns.size(), false)); !why.empty())
      throw Failure{STATUS_BAD_INPUT, why};
  }
  return table;
}

std::string CompareWithCircuit(const ExpectedTable& expected, int* line) {
  int ignored = 0;
  if (!line) line = &ignored;
  *line = 0;
  return expected.trace ? CompareTrace(expected, line) : CompareTruthTable(expected, line);
}

std::vector<bool> RowsDiffering(const ExpectedTable& expected, const TruthTable& table) {
  if (expected.trace)
    throw Failure{STATUS_BAD_INPUT, expected.path + " is a trace (its first column is tick), not a truth table"};
  CircuitSignals signals;
  signals.buttons = table.inputs;
  signals.terminals = table.outputs;
  std::string problem;
  const ColumnMap map = MapColumns(expected, signals, &problem);
  if (!problem.empty()) throw Failure{STATUS_FAILED, problem};
  std::vector<bool> differing(table.rows.size(), false);
  for (const ExpectedTable::Row& row : expected.rows) {
    const uint32_t combo = Combination(expected, map, row, table.inputs.size());
    if (!Differences(expected, map, row, table, table.rows[combo]).empty()) differing[combo] = true;
  }
  return differing;
}

}  // namespace vtx::analysis
