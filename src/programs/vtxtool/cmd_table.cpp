// vtxtool table: the truth table of a circuit, its buttons against its
// terminals.
#include <cstdio>

#include "vtxtool.h"

namespace vtx::tool {

namespace {
// Printed only for --help, to standard output with exit status 0.
const char* const HELP =
    "usage: vtxtool table FILE.VTX [--format text|csv|markdown|latex]\n"
    "\n"
    "Prints the truth table: every BUTTON is an input, every TERMINAL an output.\n"
    "A signal is named by the LABEL written beside it on about the same row (to\n"
    "the left of a button, to the right of a terminal), else B1, B2 ... and T1,\n"
    "T2 ... in the order they were placed.\n"
    "\n"
    "The rows count up in binary, the first button the most significant bit.\n"
    "Each row is reached from the one before it as a user would reach it: the\n"
    "buttons that must change are clicked one at a time in the order they were\n"
    "placed, the circuit settling after each click. The first row starts from\n"
    "the circuit as loaded. A circuit with memory (latches, flip-flops) can\n"
    "therefore depend on this order; a combinational one cannot.\n"
    "\n"
    "  --format F   text (aligned columns, the default), csv (the form that\n"
    "               vtxtool check reads), markdown, or latex (a tabular to\n"
    "               paste into a document, its names' special characters\n"
    "               escaped)\n"
    "\n"
    "At most 16 buttons (65536 rows). Exit status: 0 printed, 2 bad usage, an\n"
    "unreadable or malformed file, or too many buttons.\n";
}  // namespace

int TableCommand(const std::vector<std::string>& args) {
  Options options("table", {{"--format", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  Format format;
  // An unknown --format name is turned from a plain failure into a usage error.
  try {
    format = ParseFormat(options.Value("--format", "text"));
  } catch (const Failure& f) {
    options.Usage(f.message);
  }
  const std::string& path = options.Positionals()[0];
  OpenCircuit(path);
  TruthTable table;
  // Failures while building the table are rethrown with the circuit's path in front and their
  // status kept, so the message names the file.
  try {
    table = BuildTruthTable(FindSignals());
  } catch (const Failure& f) {
    throw Failure{f.status, path + ": " + f.message};
  }
  // Not an error: a note goes to standard error, nothing is printed on standard output, and the
  // status is 0.
  if (table.inputs.empty() && table.outputs.empty()) {
    std::fprintf(stderr, "vtxtool table: %s has no BUTTON and no TERMINAL: there is no table\n", path.c_str());
    return STATUS_OK;
  }
  // Buttons without terminals still give a table of inputs only, after this warning.
  if (table.outputs.empty()) std::fprintf(stderr, "vtxtool table: %s has no TERMINAL: the table has no outputs\n", path.c_str());

  // The whole table is built as one string and then printed to standard output.
  std::fputs(TruthTableText(table, format).c_str(), stdout);
  return STATUS_OK;
}

}  // namespace vtx::tool
