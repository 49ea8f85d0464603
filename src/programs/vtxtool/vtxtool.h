// vtxtool: circuits from the command line. The analyses (signals by their
// labels, truth tables from clicks, traces from ticks, timing diagrams,
// expected tables) are the program's own units; the tool adds the commands,
// their options and the Verilog export.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/expected.h"
#include "analysis/failure.h"
#include "analysis/session.h"
#include "analysis/signals.h"
#include "analysis/table_format.h"
#include "analysis/timing_diagram.h"
#include "analysis/truth_table.h"
#include "model/logic.h"

namespace vtx::tool {

// The analyses the tool runs are the program's own (src/analysis/), shared
// with the browser page.
using namespace vtx::analysis;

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

// ----------------------------------------------------------- native_ticks.cpp

// Runs long stretches of ticks of a circuit the quick way takes through C
// code made for it by the system's compiler (cc), loaded once per circuit;
// declines stretches too short to pay for making it, and whenever cc is
// missing or fails, or VOLTARIX_NATIVE_TICKS=0. For UseTicksRunner.
TicksRun RunNativeTicks(const LevelisedCircuit& net, uint8_t* values, uint64_t ticks);
// The same for any number of ticks (tests).
TicksRun NativeTicks(const LevelisedCircuit& net, uint8_t* values, uint64_t ticks);
// The C source of that function, `voltarix_ticks`.
std::string NativeTicksSource(const LevelisedCircuit& net);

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
