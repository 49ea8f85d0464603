// The truth table of clicks and the trace of ticks.
#include <algorithm>
#include <string>

#include "model/circuit.h"
#include "model/logic.h"
#include "analysis/truth_table.h"

namespace vtx::analysis {

namespace {
// Any state other than FALSE_VALUE reads as 1, so a row in some third state counts as true.
uint8_t IsTrue(int row) { return circuit.rows[row].state != FALSE_VALUE ? 1 : 0; }
}  // namespace

std::vector<uint8_t> SignalValues(const std::vector<Signal>& signals) {
  std::vector<uint8_t> values(signals.size());
  ReadSignalValues(signals, values);
  return values;
}

// `values` must already hold at least signals.size() entries: it is written by index, never
// resized, so the trace loop can refill one vector each tick.
void ReadSignalValues(const std::vector<Signal>& signals, std::vector<uint8_t>& values) {
  for (size_t k = 0; k < signals.size(); ++k) values[k] = IsTrue(signals[k].row);
}

TruthTable BuildTruthTable(const CircuitSignals& signals) {
  TruthTable table;
  table.inputs = signals.buttons;
  table.outputs = signals.terminals;
  const size_t n = table.inputs.size();
  // The limit is checked before the shift below: 16 inputs give 1u << 16 = 65536 rows, well inside
  // a 32-bit count.
  if (n > MAX_TABLE_INPUTS)
    throw Failure{STATUS_BAD_INPUT, "the circuit has " + std::to_string(n) + " buttons; a truth table takes at most " +
                                        std::to_string(MAX_TABLE_INPUTS) + " (" +
                                        std::to_string(1L << MAX_TABLE_INPUTS) + " rows)"};
  const uint32_t combinations = 1u << n;
  table.rows.reserve(combinations);
  for (uint32_t combo = 0; combo < combinations; ++combo) {
    std::vector<uint8_t> row;
    row.reserve(n + table.outputs.size());
    // The buttons that must change are clicked in row order (the inputs
    // are in row order), each click settling the circuit before the next,
    // as a user clicking them one after another would see it.
    for (size_t k = 0; k < n; ++k) {
      // Input k takes bit n-1-k, so the first input is the top bit: with n = 3 and combo = 5
      // (binary 101) the inputs want 1, 0, 1.
      const uint8_t wanted = (combo >> (n - 1 - k)) & 1;
      // Only a button whose value differs is clicked, so a row's outputs come from the state the
      // previous row left, which matters when the circuit holds memory.
      if (IsTrue(table.inputs[k].row) != wanted) ToggleButton(table.inputs[k].row);
      row.push_back(wanted);
    }
    for (const Signal& out : table.outputs) row.push_back(IsTrue(out.row));
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::string TruthTableText(const TruthTable& table, Format format) {
  std::vector<std::string> headers;
  for (const Signal& s : table.inputs) headers.push_back(s.name);
  for (const Signal& s : table.outputs) headers.push_back(s.name);
  std::string text;
  // With no outputs the divider is 0, so no bar is drawn after the last input.
  TableWriter writer(&text, format, headers, table.outputs.empty() ? 0 : table.inputs.size());
  writer.Header();
  std::vector<std::string> cells(headers.size());
  for (const std::vector<uint8_t>& row : table.rows) {
    // Every row holds inputs then outputs, as many as the headers, so the reused cells line up and
    // are each overwritten with one character.
    for (size_t i = 0; i < row.size(); ++i) cells[i].assign(1, row[i] ? '1' : '0');
    writer.Row(cells);
  }
  writer.End();
  return text;
}

std::vector<std::string> TraceColumnNames(const std::vector<Signal>& signals) {
  std::vector<std::string> headers = {"tick"};
  for (const Signal& s : signals) headers.push_back(s.name);
  return headers;
}

void TraceCells(uint64_t tick, const std::vector<uint8_t>& values, std::vector<std::string>& cells) {
  cells[0] = std::to_string(tick);
  // `cells` must be one longer than `values`: slot 0 holds the tick.
  for (size_t i = 0; i < values.size(); ++i) cells[i + 1].assign(1, values[i] ? '1' : '0');
}

std::vector<Signal> TraceSignals(const CircuitSignals& signals, bool all) {
  std::vector<Signal> shown;
  if (all) shown = signals.clocks;
  shown.insert(shown.end(), signals.terminals.begin(), signals.terminals.end());
  if (all) shown.insert(shown.end(), signals.memories.begin(), signals.memories.end());
  return shown;
}

bool RunTrace(const std::vector<Signal>& signals, uint64_t ticks, const std::vector<ButtonPress>& presses,
              const std::function<uint64_t(uint64_t, const std::vector<uint8_t>&)>& each) {
  TraceRun run(presses);
  run.RunTo(0, true);
  std::vector<uint8_t> values = SignalValues(signals);
  // Each pass runs to the tick asked for, reads the signals, then asks again. With ticks = 3 and
  // `each` returning tick + 1, ticks 1, 2 and 3 run; the request for 4 is past `ticks` and ends
  // the loop.
  for (uint64_t tick = 0, wanted = each(0, values); wanted > tick && wanted <= ticks; wanted = each(tick, values)) {
    run.RunTo(wanted, true);
    tick = wanted;
    ReadSignalValues(signals, values);
  }
  return run.Clocked();
}

bool WriteTrace(const std::vector<Signal>& signals, uint64_t ticks, const std::vector<ButtonPress>& presses,
                bool finalOnly, TableWriter& writer, TraceRecording* diagram) {
  writer.Header();
  if (diagram) {
    diagram->signals = signals;
    diagram->totalTicks = ticks;
  }
  std::vector<std::string> cells(signals.size() + 1);
  return RunTrace(signals, ticks, presses, [&](uint64_t tick, const std::vector<uint8_t>& values) -> uint64_t {
    if (!finalOnly || tick == ticks) {
      TraceCells(tick, values, cells);
      writer.Row(cells);
    }
    // Samples cover ticks 0 to keptTicks inclusive, keptTicks + 1 entries in all.
    if (diagram && tick <= diagram->keptTicks) diagram->samples.push_back(values);
    // Every tick is looked at while it is printed or drawn; past those, only
    // the last one matters.
    if (!finalOnly || (diagram && tick < diagram->keptTicks)) return tick + 1;
    return ticks;
  });
}

}  // namespace vtx::analysis
