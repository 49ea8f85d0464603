// vtxtool verilog: the circuit as a Verilog module that computes what the
// program computes, with a testbench that proves it.
#include <cerrno>
#include <cstdio>
#include <optional>

#include "vtxtool.h"

namespace vtx::tool {

namespace {
// Printed only for --help, to standard output with exit status 0.
const char* const HELP =
    "usage: vtxtool verilog FILE.VTX [-o OUT.v] [--testbench N [--press NAME@T[,T...]]...]\n"
    "\n"
    "Writes the circuit as a Verilog module named after the file, for Icarus\n"
    "Verilog and Verilator alike: BUTTONs and CLOCKs are inputs, TERMINALs\n"
    "outputs. It starts as the program starts with the file loaded, and every\n"
    "change of an input is a click or a tick, settled as the program settles it.\n"
    "\n"
    "Where no result depends on the order in which gates settle, the module is\n"
    "structural: gates are continuous assignments, NODEs wires, FLIP_FLOPs\n"
    "registers loaded on the rising edge of their clock, LATCHes level-sensitive\n"
    "storage, LABELs comments. Elsewhere (a latch of two gates, a clock through a\n"
    "gate, ...) it is literal: one process replays the program's own passes over\n"
    "the objects in their order. The header says which and why. Names are those\n"
    "of vtxtool table and trace, made legal identifiers; the comment beside each\n"
    "port gives the name as written.\n"
    "\n"
    "  -o OUT.v        write to OUT.v instead of standard output\n"
    "  --testbench N   add a testbench that starts every input at its value in\n"
    "                  the file, runs N ticks and prints exactly what\n"
    "                  vtxtool trace FILE.VTX --ticks N --all --format csv prints\n"
    "  --press NAME@T[,T...]\n"
    "                  the testbench clicks the button NAME at tick T, as\n"
    "                  vtxtool trace --press does (may be given again)\n"
    "\n"
    "Exit status: 0 written, 2 bad usage, an unreadable or malformed file, or\n"
    "OUT.v not written.\n";

// Keeps what follows the last '/', so "labs/adder.vtx" gives "adder.vtx".
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Reads its options and output file, opens the circuit, collects the testbench's presses, then
// writes the module, either to the file or to standard output.
int VerilogCommand(const std::vector<std::string>& args) {
  Options options("verilog", {{"-o", true}, {"--output", true}, {"--testbench", true}, {"--press", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  const bool testbench = options.Has("--testbench");
  // Without --testbench the default 0 is returned and not used; with it, the value must lie from 0
  // to 10^12.
  const uint64_t ticks = static_cast<uint64_t>(options.Number("--testbench", 0, 0, 1000000000000LL));
  // Presses belong only to the testbench, so --press without --testbench is a usage error.
  if (options.Has("--press") && !testbench) options.Usage("--press is for the testbench (--testbench N)");
  const std::string& path = options.Positionals()[0];

  // With no output option this holds no file, and the module goes to standard output; a given file
  // is set up before the circuit is opened.
  const std::optional<OutputFile> file = OptionalOutput(options, "verilog", {path});
  OpenCircuit(path);
  std::vector<ButtonPress> presses;
  for (const std::string& press : options.Values("--press")) {
    try {
      // The signals are found again for each --press value, and every press is checked against the
      // buttons and the tick count.
      for (const ButtonPress& p : ParsePresses(press, FindSignals().buttons, ticks)) presses.push_back(p);
    } catch (const Failure& f) {
      options.Usage(f.message);
    }
  }
  std::string base = BaseName(path);
  // Only the last extension is removed, and only when the dot is not the first character:
  // "adder.vtx" gives "adder", "a.b.vtx" gives "a.b", and ".vtx" stays ".vtx".
  if (size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  // The stem names the module, while the full file name is passed separately.
  WriteOutput(file, WriteVerilog(base, BaseName(path), testbench, ticks, presses));
  return STATUS_OK;
}

}  // namespace vtx::tool
