// vtxtool check: does a circuit (or a whole folder of them) do what an
// expected table says?
#include <algorithm>
#include <cstdio>

#include "vtxtool.h"

namespace vtx::tool {

namespace {
// Shown for -h/--help; the exit statuses it lists are the STATUS_ constants that CheckCommand
// returns.
const char* const HELP =
    "usage: vtxtool check FILE.VTX EXPECTED.csv\n"
    "       vtxtool check FILE.VTX... --expect EXPECTED.csv\n"
    "\n"
    "Compares each circuit with the expected table and prints one line per file:\n"
    "  PASS FILE\n"
    "  FAIL FILE: the first difference\n"
    "  ERROR FILE:LINE: why the file cannot be read (+N more problems)\n"
    "and, for more than one file, a summary line.\n"
    "\n"
    "EXPECTED.csv is a header of signal names and rows of 0, 1 or x (x: any),\n"
    "as vtxtool table --format csv prints it. Columns are matched to the\n"
    "circuit's signals by name (case does not matter); every button must have a\n"
    "column, and only the outputs named are checked. Rows may come in any order\n"
    "and need not cover every combination; the circuit's rows are made as\n"
    "vtxtool table makes them.\n"
    "\n"
    "When the first column is named tick, the table is a trace instead (as\n"
    "vtxtool trace --all --format csv prints it): the clocks run up to the last\n"
    "tick listed and the signals named are compared at each tick listed.\n"
    "Lines starting with # are comments.\n"
    "\n"
    "Exit status: 0 all pass, 1 some circuit differs, 2 bad usage, an unreadable\n"
    "expected table, or some circuit file unreadable or malformed.\n";

// Splits text at its first newline: "a\nb" returns "a" with *rest "b"; with no newline the whole
// text comes back and *rest is cleared.
std::string FirstLine(const std::string& text, std::string* rest) {
  size_t end = text.find('\n');
  if (end == std::string::npos) {
    rest->clear();
    return text;
  }
  *rest = text.substr(end + 1);
  return text.substr(0, end);
}
}  // namespace

int CheckCommand(const std::vector<std::string>& args) {
  Options options("check", {{"--expect", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  std::vector<std::string> files = options.Positionals();
  std::string expectedPath = options.Value("--expect");
  // Without --expect the last positional is the expected table; Usage does not return, so
  // files.back() is reached only with two or more positionals.
  if (!options.Has("--expect")) {
    if (files.size() < 2) options.Usage("give the circuit files and the expected table (or --expect EXPECTED.csv)");
    expectedPath = files.back();
    files.pop_back();
  }
  if (expectedPath.empty()) options.Usage("--expect needs a file name");
  if (files.empty()) options.Usage("no circuit file given");

  // Read and parsed once, outside the try, so a Failure here ends the command before any circuit
  // is opened.
  const ExpectedTable expected = ParseExpected(ReadWholeFile(expectedPath), expectedPath);
  int passed = 0, failed = 0, unreadable = 0;
  for (const std::string& file : files) {
    try {
      // OpenCircuit loads the program's shared circuit state, which CompareWithCircuit then reads,
      // so it must come first for each file.
      OpenCircuit(file);
      const std::string difference = CompareWithCircuit(expected);
      if (difference.empty()) {
        std::printf("PASS %s\n", file.c_str());
        ++passed;
      } else {
        std::printf("FAIL %s: %s\n", file.c_str(), difference.c_str());
        ++failed;
      }
    } catch (const Failure& f) {
      // One line per file: the first problem, and how many more there are
      // (vtxtool table FILE lists them all).
      std::string more;
      std::string line = FirstLine(f.message, &more);
      // rfind with position 0 tests for a prefix, so the file name is added only when the message
      // does not already start with "FILE:".
      if (line.rfind(file + ":", 0) != 0) line = file + ": " + line;
      // Counts the lines after the first: message "F:3: x\nF:5: y\nF:9: z" leaves more "F:5:
      // y\nF:9: z", one newline, so " (+2 more)".
      if (!more.empty()) line += " (+" + std::to_string(1 + std::count(more.begin(), more.end(), '\n')) + " more)";
      std::printf("ERROR %s\n", line.c_str());
      ++unreadable;
    }
    // Each verdict line is flushed as soon as its file is done.
    std::fflush(stdout);
  }
  if (files.size() > 1) {
    std::printf("%d passed, %d failed", passed, failed);
    if (unreadable) std::printf(", %d unreadable", unreadable);
    std::printf(" (%zu files)\n", files.size());
  }
  // An unreadable file outranks a failed comparison, so the status is 2 even when some circuits
  // also failed.
  if (unreadable) return STATUS_BAD_INPUT;
  return failed ? STATUS_FAILED : STATUS_OK;
}

}  // namespace vtx::tool
