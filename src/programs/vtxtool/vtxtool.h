// vtxtool: circuits from the command line. The analyses (signals by their
// labels, truth tables from clicks, traces from ticks, timing diagrams,
// expected tables) are the program's own units; the tool adds the commands,
// their options and the Verilog export.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/expected.h"
#include "analysis/failure.h"
#include "analysis/screen_export.h"
#include "analysis/session.h"
#include "analysis/signals.h"
#include "analysis/table_format.h"
#include "analysis/timing_diagram.h"
#include "analysis/truth_table.h"
#include "analysis/vector_picture.h"
#include "model/logic.h"

namespace vtx::tool {

// The analyses the tool runs are the program's own (src/analysis/), shared
// with the browser page.
using namespace vtx::analysis;

// ---------------------------------------------------------------- verilog.cpp

// Why a structural module of the loaded circuit would not compute what the
// program computes (its result depends on the order of evaluation): one
// line per reason, naming the objects; empty when it would.
std::vector<std::string> StructuralProblems();

// The loaded circuit as a Verilog module named after `moduleBase` (made a
// legal identifier): structural when StructuralProblems() is empty, else
// literal, replaying the program's evaluation. With `testbench`, a
// testbench follows that presses the buttons as `presses` say, runs `ticks`
// clock toggles and prints what vtxtool trace --all --format csv prints
// with those presses. `source` is the file's name for the comments.
std::string WriteVerilog(const std::string& moduleBase, const std::string& source, bool testbench, uint64_t ticks,
                         const std::vector<ButtonPress>& presses = {});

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
int RecoverCommand(const std::vector<std::string>& args);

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
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> Values(const std::string& name) const;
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

// A file a command writes (its -o, trace's --png, --svg, --pdf and
// --wavedrom). Made before the work, so that a target that can never be
// written is refused at once: a folder, a write-protected file (for every
// user, root included), or one of the command's `inputs`. Written through a temporary file of a name of its own
// beside it, synced and renamed into place, so that a failure (a full disk)
// leaves an older file whole. A symbolic link is written through. Failures
// are Failure 2 naming the file and the reason.
class OutputFile {
 public:
  OutputFile(const std::string& command, const std::string& path, const std::vector<std::string>& inputs);
  void Write(const std::string& bytes) const;

 private:
  [[noreturn]] void Refuse(const std::string& why) const;
  void Check() const;
  std::string command, path;
  std::vector<std::string> inputs;
};

// The -o (or --output) file of a command that otherwise writes to standard
// output: none when neither is given, a usage error when the name is empty.
std::optional<OutputFile> OptionalOutput(const Options& options, const std::string& command,
                                         const std::vector<std::string>& inputs);

// Writes `text` to `file`, or to standard output when there is none.
void WriteOutput(const std::optional<OutputFile>& file, const std::string& text);

// Sets the palette from the --palette option of a command that draws
// pictures (classic when absent); a bad name is a usage error.
void UsePaletteOption(const Options& options);

// ------------------------------------------------------------ vector_files.cpp

enum class PictureFormat { PNG, SVG, SVGZ, PDF };

// The format a picture's name asks for: .svg, .svgz (gzipped SVG) or .pdf,
// in any case; anything else is PNG.
PictureFormat PictureFormatOf(const std::string& path);

// The bytes of a vector picture's file, `scale` times its size in pixels
// (for PDF, in points).
std::string VectorFile(const VectorPicture& picture, PictureFormat format, int scale);

}  // namespace vtx::tool
