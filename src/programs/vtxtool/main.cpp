// vtxtool: circuits from the command line, for teachers and scripts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/artwork.h"
#include "platform/services.h"
#include "vtxtool.h"

namespace {

// The overview of all commands: printed to standard output when help is asked for, and to standard
// error after a missing or unknown command.
const char* const USAGE =
    "usage: vtxtool COMMAND [ARGUMENTS]\n"
    "\n"
    "  render FILE.VTX -o OUT.png       the screen as the program shows the circuit\n"
    "                                   (.svg or .pdf: vector shapes for reports)\n"
    "  table FILE.VTX                   its truth table (buttons in, terminals out)\n"
    "  trace FILE.VTX --ticks N         its terminals as the clocks run (timing\n"
    "                                   diagrams as PNG, SVG, PDF, WaveDrom)\n"
    "  check FILE|DIR... EXPECTED.csv   grade circuits against an expected table\n"
    "  decode-print JOB -o OUT.png      a print job back into its picture\n"
    "  verilog FILE.VTX [-o OUT.v]      the circuit as a Verilog module (--testbench N)\n"
    "  recover --list | ID -o OUT.VTX   work kept by the recovery journal (--step K)\n"
    "\n"
    "vtxtool COMMAND --help tells more. Exit status: 0 done, 1 a check failed\n"
    "(or a graded circuit cannot be read), 2 bad usage, a broken expected table,\n"
    "or a file that cannot be read.\n";

// One entry in the dispatch table, pairing a command's word with the function that runs it on the
// remaining arguments.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
};

// Searched in order by main; the first entry whose name matches the command word is run.
const Command COMMANDS[] = {
    {"render", vtx::tool::RenderCommand}, {"table", vtx::tool::TableCommand},
    {"trace", vtx::tool::TraceCommand},   {"check", vtx::tool::CheckCommand},
    {"decode-print", vtx::tool::DecodePrintCommand}, {"verilog", vtx::tool::VerilogCommand},
    {"recover", vtx::tool::RecoverCommand},
};

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is passed only when argc is above zero, since a process may be started with no
  // arguments at all.
  vtx::SetExecutablePath(argc > 0 ? argv[0] : nullptr);
  // Installs the native code path for long runs of ticks, used by trace and check.
  vtx::UseTicksRunner(vtx::tool::RunNativeTicks);
  // No command at all is bad usage, with status 2.
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return vtx::tool::STATUS_BAD_INPUT;
  }
  std::string name = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (name == "-h" || name == "--help" || (name == "help" && args.empty())) {
    std::fputs(USAGE, stdout);
    return vtx::tool::STATUS_OK;
  }
  // "vtxtool help trace" becomes "vtxtool trace --help", and any further words after the command
  // name are dropped.
  if (name == "help") {  // vtxtool help COMMAND
    name = args[0];
    args = {"--help"};
  }
  if (name == "--version") {
    std::printf("vtxtool (Voltarix) %s\n", VOLTARIX_VERSION);
    return vtx::tool::STATUS_OK;
  }
  // An unknown word falls through the loop to the error below.
  for (const Command& command : COMMANDS) {
    if (name != command.name) continue;
    try {
      return command.run(args);
    } catch (const vtx::tool::Failure& f) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", f.message.c_str());
      return f.status;
    } catch (const vtx::ProgramEnd&) {
      std::fprintf(stderr, "vtxtool %s: the program ended unexpectedly\n", name.c_str());
      return vtx::tool::STATUS_BAD_INPUT;
    }
  }
  std::fprintf(stderr, "vtxtool: unknown command \"%s\"\n\n%s", name.c_str(), USAGE);
  return vtx::tool::STATUS_BAD_INPUT;
}
