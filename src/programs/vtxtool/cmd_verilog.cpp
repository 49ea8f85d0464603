// vtxtool verilog: the circuit as a Verilog module, only when the module
// means exactly what the program computes.
#include <cstdio>

#include "vtxtool.h"

namespace vtx::tool {

namespace {
const char* const HELP =
    "usage: vtxtool verilog FILE.VTX [-o OUT.v] [--testbench N]\n"
    "\n"
    "Writes the circuit as a Verilog-2005 module named after the file: BUTTONs\n"
    "and CLOCKs are inputs, TERMINALs outputs, gates continuous assignments,\n"
    "NODEs wires, FLIP_FLOPs registers loaded on the rising edge of their clock,\n"
    "LATCHes level-sensitive storage and LABELs comments. Names are those of\n"
    "vtxtool table and trace, made legal identifiers.\n"
    "\n"
    "  -o OUT.v        write to OUT.v instead of standard output\n"
    "  --testbench N   add a testbench that starts from the saved states, runs N\n"
    "                  ticks and prints exactly what\n"
    "                  vtxtool trace FILE.VTX --ticks N --all --format csv prints\n"
    "\n"
    "Only circuits whose meaning does not depend on the order of evaluation are\n"
    "exported; the others are refused with the objects and the reason: a loop\n"
    "through gates, nodes or latches; a clock or latch enable that is not a\n"
    "CLOCK, a BUTTON or a flip-flop's output (directly or through NOT and NODE);\n"
    "a ring of flip-flops clocking each other; a flip-flop or latch whose data\n"
    "changes at the same moment as its clock or enable.\n"
    "\n"
    "Exit status: 0 written, 2 bad usage, an unreadable or malformed file, a\n"
    "circuit that cannot be exported exactly, or OUT.v not written.\n";

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int VerilogCommand(const std::vector<std::string>& args) {
  Options options("verilog", {{"-o", true}, {"--output", true}, {"--testbench", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  const std::string out = options.Has("-o") ? options.Value("-o") : options.Value("--output");
  if ((options.Has("-o") || options.Has("--output")) && out.empty()) options.Usage("-o needs a file name");
  const bool testbench = options.Has("--testbench");
  const uint64_t ticks = static_cast<uint64_t>(options.Number("--testbench", 0, 0, 1000000000000LL));
  const std::string& path = options.Positionals()[0];

  OpenCircuit(path);
  const std::vector<std::string> problems = ExportProblems();
  if (!problems.empty()) {
    std::string message;
    for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + path + ": cannot export: " + p;
    throw Failure{STATUS_BAD_INPUT, message};
  }
  std::string base = BaseName(path);
  if (size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  const std::string text = WriteVerilog(base, BaseName(path), testbench, ticks);
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    WriteOutputFile("verilog", out, text);
  }
  return STATUS_OK;
}

}  // namespace vtx::tool
