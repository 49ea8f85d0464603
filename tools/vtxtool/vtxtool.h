// vtxtool: circuits from the command line. The pieces below run on the
// program's own units (the circuit table, LoadCircuit, Evaluate, ToggleButton,
// TickClocks, RedrawAll, the artwork and its font); the tool adds only the
// naming of signals, the tables built from clicks and ticks, and the output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::tool {

constexpr int STATUS_OK = 0, STATUS_FAILED = 1, STATUS_BAD_INPUT = 2;

// Ends a subcommand: status 1 a failed check, 2 bad usage or unreadable input.
// `message` may hold several lines; each is printed as it stands.
struct Failure {
  int status;
  std::string message;
};

// ---------------------------------------------------------------- session.cpp

// The whole file, or Failure (2) "PATH: cannot read: why".
std::string ReadWholeFile(const std::string& path);

struct OpenOptions {
  bool artwork = false;  // load VOLTARIX.BMP (pictures, font, colours)
  bool grid = false;     // the View menu's grid switched on
};

// Checks the circuit file strictly (CheckCircuitText; Failure 2 with one
// "PATH:LINE: message" line per problem), loads it with LoadCircuit, and
// starts it as the program's main loop does: previous states all true,
// Evaluate, RedrawAll, with the pointer at the start-up position and hidden
// from pictures. The title shows the file's name as typed, as when the
// program is started in the file's folder.
void OpenCircuit(const std::string& path, const OpenOptions& options = {});

// ---------------------------------------------------------------- signals.cpp

enum class SignalKind { BUTTON, TERMINAL, CLOCK, FLIP_FLOP, LATCH };

struct Signal {
  int row = -1;
  SignalKind kind = SignalKind::BUTTON;
  std::string name;    // UTF-8, for tables and matching
  std::string glyphs;  // the same name in code page 437, for the program's font
};

struct CircuitSignals {
  std::vector<Signal> buttons, terminals, clocks, memories;  // each in row order
};

// The signals of the loaded circuit with their names: BUTTONs and CLOCKs by
// the nearest LABEL to their left, TERMINALs, FLIP_FLOPs and LATCHes by the
// nearest to their right, each label naming one object at most; without one,
// B1, T1, CLK1, FF1, L1 ... by position among their kind.
CircuitSignals FindSignals();

// Code page 437 text (a label's bytes) as UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// Names compare without regard to ASCII case and surrounding blanks.
bool SameName(std::string_view a, std::string_view b);
// Characters (not bytes) of a UTF-8 text, for aligning columns.
size_t DisplayWidth(std::string_view utf8);

// ------------------------------------------------- truth_table.cpp (and traces)

constexpr int MAX_TABLE_INPUTS = 16;

struct TruthTable {
  std::vector<Signal> inputs, outputs;
  // One row per combination, counting up with the first input as the most
  // significant bit: input values, then output values, each 0 or 1.
  std::vector<std::vector<uint8_t>> rows;
};

// The truth table of the loaded circuit, settled as button clicks settle it:
// from the state reached by the previous combination (the loaded, evaluated
// circuit for the first), ToggleButton for each button that must change, in
// row order. Failure (2) above MAX_TABLE_INPUTS buttons.
TruthTable BuildTruthTable(const CircuitSignals& signals);


// What a trace shows: the TERMINALs; with `all` also the CLOCKs (first) and
// the FLIP_FLOPs and LATCHes (last).
std::vector<Signal> TraceSignals(const CircuitSignals& signals, bool all);

// The present value (0 or 1) of each signal.
std::vector<uint8_t> SignalValues(const std::vector<Signal>& signals);

// Calls `each` with tick 0 (the circuit as loaded and evaluated) and after
// each of `ticks` clock toggles (TickClocks, as the main loop runs them);
// stops early when `each` returns false. Returns false when the circuit has
// no CLOCK: every tick then shows the same states.
bool RunTrace(const std::vector<Signal>& signals, uint64_t ticks,
              const std::function<bool(uint64_t tick, const std::vector<uint8_t>& values)>& each);

// ----------------------------------------------------------------- output.cpp

enum class Format { TEXT, CSV, MARKDOWN };

// "text", "csv" or "markdown"; Failure (2) otherwise.
Format ParseFormat(const std::string& word);

// One CSV field, quoted only when it must be.
std::string CsvField(const std::string& text);

// Writes a table line by line. Text aligns the columns and draws a bar
// between the first `divider` columns and the rest (0: none); CSV quotes a
// name only when it must; Markdown writes a pipe table.
class TableWriter {
 public:
  TableWriter(std::FILE* out, Format format, std::vector<std::string> headers, size_t divider,
              std::vector<size_t> minWidths = {});
  void Header();
  void Row(const std::vector<std::string>& cells);

 private:
  std::FILE* out;
  Format format;
  std::vector<std::string> headers;
  size_t divider;
  std::vector<size_t> widths;
};

// --------------------------------------------------------------- expected.cpp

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
// "PATH:LINE: message" when it cannot be read.
ExpectedTable ParseExpected(const std::string& text, const std::string& path);

// The expected table is at fault, not the circuit compared with it.
struct ExpectedTableFailure : Failure {};

// Compares the loaded circuit with `expected` (its truth table, or its trace
// up to the last tick named). Empty when they agree, else the first
// difference in words, and in *line the expected table's line that differs
// (0 when no row is to blame, as for a missing signal). ExpectedTableFailure
// when the expected table cannot apply to any circuit (an input given as x).
std::string CompareWithCircuit(const ExpectedTable& expected, int* line = nullptr);

// --------------------------------------------------------- timing_diagram.cpp

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

struct TraceRecording {
  std::string title;  // code page 437, drawn at the top
  std::vector<Signal> signals;
  std::vector<std::vector<uint8_t>> samples;  // samples[t][s]: signal s after t toggles
  uint64_t totalTicks = 0;                    // toggles run (samples may hold fewer)
};

constexpr int MAX_DIAGRAM_TICKS = 512;  // ticks drawn; a longer trace is cut

// A timing diagram in the screen's four colours (colour-table entries 0, 5,
// 10 and 15: background, true, false, paper) and the program's font.
Picture DrawTimingDiagram(const TraceRecording& recording);

// ---------------------------------------------------------------- verilog.cpp

// Why the loaded circuit cannot be exported exactly: one line per problem,
// naming the objects; empty when it can.
std::vector<std::string> ExportProblems();

// The loaded circuit as a Verilog-2005 module named after `moduleBase`
// (made a legal identifier), with a testbench that runs `ticks` clock
// toggles and prints what vtxtool trace --all --format csv prints. `source`
// is the file's name for the comments. Call only when ExportProblems() is
// empty.
std::string WriteVerilog(const std::string& moduleBase, const std::string& source, bool testbench, uint64_t ticks);

// ------------------------------------------------------------------ cmd_*.cpp

int RenderCommand(const std::vector<std::string>& args);
int TableCommand(const std::vector<std::string>& args);
int TraceCommand(const std::vector<std::string>& args);
int CheckCommand(const std::vector<std::string>& args);
int DecodePrintCommand(const std::vector<std::string>& args);
int VerilogCommand(const std::vector<std::string>& args);

// ------------------------------------------------------------------ output.cpp

// The arguments of one subcommand: positionals, flags and valued options.
// Unknown options and missing values are usage errors (Failure 2).
class Options {
 public:
  struct Rule {
    std::string name;   // "--ticks", "-o"
    bool takesValue;
  };
  Options(const std::string& command, const std::vector<Rule>& rules, const std::vector<std::string>& args);
  bool Has(const std::string& name) const;
  std::string Value(const std::string& name, const std::string& fallback = "") const;
  // A whole number in [low, high], else a usage error naming the option.
  long long Number(const std::string& name, long long fallback, long long low, long long high) const;
  bool Help() const { return help; }
  const std::vector<std::string>& Positionals() const { return positionals; }
  // A usage error: "vtxtool COMMAND: why" and the hint to --help.
  [[noreturn]] void Usage(const std::string& why) const;

 private:
  std::string command;
  std::vector<std::pair<std::string, std::string>> given;
  std::vector<std::string> positionals;
  bool help = false;
};

// Sets the palette from the --palette option of a command that draws
// pictures (classic when absent); a bad name is a usage error.
void UsePaletteOption(const Options& options);

}  // namespace vtx::tool
