// vtxtool check: does a circuit (or a whole folder of them) do what an
// expected table says?
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "vtxtool.h"

namespace vtx::tool {

namespace {
const char* const HELP =
    "usage: vtxtool check FILE.VTX|FOLDER... EXPECTED.csv [--recursive] [--json]\n"
    "       vtxtool check FILE.VTX|FOLDER... --expect EXPECTED.csv [--recursive] [--json]\n"
    "\n"
    "Compares each circuit with the expected table and prints one line per file:\n"
    "  PASS FILE\n"
    "  FAIL FILE: the first difference\n"
    "  ERROR FILE:LINE: why the file cannot be read (+N more problems)\n"
    "and, for more than one file, a summary line.\n"
    "\n"
    "A FOLDER stands for every circuit file in it (names ending in .vtx in any\n"
    "case, but not ._*), graded in byte order of their names; with --recursive\n"
    "also those in its subfolders, at the place of their folder's name in that\n"
    "order, and a subfolder with no circuit file anywhere below it is an ERROR of\n"
    "its own (a student who handed in nothing). Files are graded one at a time\n"
    "as they are found, so a folder of any size takes no more memory than one\n"
    "circuit. A circuit file is a regular file of at most 1 MiB. In the lines a\n"
    "name's backslash is written \\\\ and its control characters and bytes that\n"
    "are not UTF-8 \\xHH: one line per file, always.\n"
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
    "tick listed (at most 10^9) and the signals named are compared at each tick\n"
    "listed; a column named after a button sets it from that tick on (clicked\n"
    "where it differs, as vtxtool trace --press does; x leaves it).\n"
    "Lines starting with # are comments. A table is refused before anything is\n"
    "graded when two rows contradict each other (the same tick, or the same\n"
    "inputs, with different values) or it gives an input as x.\n"
    "\n"
    "  --expect FILE  the expected table (else the last argument)\n"
    "  --recursive    also grade the circuits in the folders' subfolders\n"
    "  --json         one JSON document instead: {\"expected\", \"files\": [{\"file\",\n"
    "                 \"verdict\": \"pass\"|\"fail\"|\"error\", \"line\" and \"difference\"\n"
    "                 for a fail, \"problems\" for an error, \"file_hex\" for a\n"
    "                 name that is not UTF-8}], \"totals\"}\n"
    "\n"
    "Exit status: 0 every file passes, 1 some file fails or cannot be read,\n"
    "2 bad usage or an expected table that cannot be read (nothing is graded).\n";

bool EndsWithVtx(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".vtx") == 0;
}

// One problem a line, each starting with the file's name (which may itself
// hold a newline: a line break counts only before the name).
std::vector<std::string> SplitProblems(const std::string& message, const std::string& file) {
  std::vector<std::string> problems;
  const std::string separator = message.rfind(file, 0) == 0 ? "\n" + file : "\n";
  size_t start = 0;
  for (;;) {
    const size_t end = message.find(separator, start);
    problems.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::string& p : problems)
    if (p.rfind(file + ":", 0) != 0) p = file + ": " + p;
  return problems;
}

// Prints each verdict as soon as it is known, as text lines or as the
// entries of one JSON document, and keeps only the counts. Every text line
// goes through OneLine, so a file's name cannot break it or forge another.
class Report {
 public:
  Report(bool json, const std::string& expectedPath) : json(json) {
    if (json) std::printf("{\"expected\": %s,%s\n \"files\": [", JsonString(expectedPath).c_str(),
                          Hex("expected", expectedPath).c_str());
  }

  void Pass(const std::string& file) {
    ++passed;
    if (json) Entry(file, "\"verdict\": \"pass\"");
    else Line("PASS " + file);
  }
  void Fail(const std::string& file, const std::string& difference, int line) {
    ++failed;
    if (json)
      Entry(file, "\"verdict\": \"fail\", " + (line > 0 ? "\"line\": " + std::to_string(line) + ", " : std::string()) +
                      "\"difference\": " + JsonString(difference));
    else
      Line("FAIL " + file + ": " + difference);
  }
  // `message`: one problem a line, each naming the file.
  void Error(const std::string& file, const std::string& message) {
    ++errors;
    const std::vector<std::string> problems = SplitProblems(message, file);
    if (json) {
      std::string list;
      for (const std::string& p : problems) list += (list.empty() ? "" : ", ") + JsonString(p);
      Entry(file, "\"verdict\": \"error\", \"problems\": [" + list + "]");
    } else {
      // One line per file: the first problem, and how many more there are
      // (vtxtool table FILE lists them all).
      std::string line = problems[0];
      if (problems.size() > 1) line += " (+" + std::to_string(problems.size() - 1) + " more)";
      Line("ERROR " + line);
    }
  }

  int Finish(bool summary) {
    const int files = passed + failed + errors;
    if (json) {
      std::printf("%s],\n \"totals\": {\"files\": %d, \"passed\": %d, \"failed\": %d, \"errors\": %d}}\n",
                  files ? "\n " : "", files, passed, failed, errors);
    } else if (summary) {
      std::printf("%d passed, %d failed", passed, failed);
      if (errors) std::printf(", %d unreadable", errors);
      std::printf(" (%d file%s)\n", files, files == 1 ? "" : "s");
    }
    std::fflush(stdout);
    return failed || errors ? STATUS_FAILED : STATUS_OK;
  }

 private:
  bool json;
  int passed = 0, failed = 0, errors = 0;

  // A name that is not UTF-8 shows U+FFFD in its JSON string; its bytes
  // follow in hex beside it.
  static std::string Hex(const std::string& key, const std::string& name) {
    return IsUtf8(name) ? "" : " \"" + key + "_hex\": \"" + HexBytes(name) + "\",";
  }
  void Entry(const std::string& file, const std::string& fields) {
    std::printf("%s\n  {\"file\": %s,%s %s}", passed + failed + errors > 1 ? "," : "", JsonString(file).c_str(),
                Hex("file", file).c_str(), fields.c_str());
    std::fflush(stdout);
  }
  static void Line(const std::string& text) {
    std::printf("%s\n", OneLine(text).c_str());
    std::fflush(stdout);
  }
};

// The circuit files that the arguments stand for, in the order they are
// graded, and what stands in for a student whose folder holds none.
struct Walk {
  bool recursive = false;
  std::function<void(const std::string& file)> file;
  std::function<void(const std::string& where, const std::string& message)> problem;
  std::function<void(const std::string& file)> leftOut;  // a file named ._*.vtx
};

// Walks `folder` in byte order of the names; a subfolder (with `recursive`)
// takes its place in that order as "name/", so that the whole walk is in
// byte order of the paths. Only one folder's names are held at a time. A
// subfolder of a folder given (a student's, in a learning system's export)
// with no circuit file anywhere below it is reported as that student's
// problem. Returns how many files and problems it passed on.
int WalkFolder(const std::string& folder, int depth, const Walk& walk) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    walk.problem(folder, folder + ": cannot read the folder: " + std::strerror(errno));
    return 1;
  }
  struct Entry {
    std::string key;  // the name, with "/" after a folder's
    bool folder;
  };
  std::vector<Entry> entries;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string path = prefix + name;
    if (walk.recursive && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      entries.push_back({name + "/", true});  // a link to a folder is not followed: no walk in circles
    } else if (EndsWithVtx(name) && (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      entries.push_back({name, false});
    }
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  int passedOn = 0;
  for (const Entry& e : entries) {
    if (e.folder) {
      const std::string sub = prefix + e.key.substr(0, e.key.size() - 1);
      const int below = WalkFolder(sub, depth + 1, walk);
      if (below == 0 && depth == 0)
        walk.problem(sub, sub + ": no circuit file (*.vtx) in this folder or below it");
      passedOn += std::max(below, depth == 0 ? 1 : 0);
    } else if (e.key.rfind("._", 0) == 0) {
      walk.leftOut(prefix + e.key);
    } else {
      walk.file(prefix + e.key);
      ++passedOn;
    }
  }
  return passedOn;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks every argument; true when one of them is a folder.
bool WalkArguments(const std::vector<std::string>& arguments, const Walk& walk) {
  bool folders = false;
  for (const std::string& argument : arguments) {
    if (!IsFolder(argument)) {
      walk.file(argument);
      continue;
    }
    folders = true;
    if (WalkFolder(argument, 0, walk) == 0)
      walk.problem(argument, argument + ": no circuit files (*.vtx) in this folder" +
                                 (walk.recursive ? std::string() : std::string(" (--recursive looks in its subfolders too)")));
  }
  return folders;
}

void Grade(const std::string& file, const ExpectedTable& expected, Report& report) {
  try {
    OpenCircuit(file);
    int line = 0;
    const std::string difference = CompareWithCircuit(expected, &line);
    if (difference.empty()) report.Pass(file);
    else report.Fail(file, difference, line);
  } catch (const Failure& f) {
    report.Error(file, f.message);
  }
}

// Which columns of a truth table are inputs shows only in the circuits:
// they are all looked at once, without a word, before anyone is graded, so
// that the table's own faults stop the grading before it starts.
void CheckBeforeGrading(const std::vector<std::string>& arguments, bool recursive, const ExpectedTable& expected) {
  if (expected.trace) return;  // a trace's faults show as it is read
  ColumnRoles roles;
  Walk walk;
  walk.recursive = recursive;
  walk.file = [&](const std::string& file) {
    try {
      OpenCircuit(file, {.start = false});
      NoteColumnRoles(expected, roles);
    } catch (const Failure&) {
      // graded as unreadable later
    }
  };
  walk.problem = [](const std::string&, const std::string&) {};
  walk.leftOut = [](const std::string&) {};
  WalkArguments(arguments, walk);
  CheckTruthTable(expected, roles);
}
}  // namespace

int CheckCommand(const std::vector<std::string>& args) {
  Options options("check", {{"--expect", true}, {"--recursive", false}, {"--json", false}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  std::vector<std::string> files = options.Positionals();
  std::string expectedPath = options.Value("--expect");
  if (!options.Has("--expect")) {
    if (files.size() < 2) options.Usage("give the circuit files and the expected table (or --expect EXPECTED.csv)");
    expectedPath = files.back();
    files.pop_back();
  }
  if (expectedPath.empty()) options.Usage("--expect needs a file name");
  if (files.empty()) options.Usage("no circuit file given");
  const bool recursive = options.Has("--recursive"), json = options.Has("--json");

  // The teacher's table is read whole and checked before any student is
  // graded: its faults are reported alone, with nothing on standard output.
  const ExpectedTable expected = ParseExpected(ReadWholeFile(expectedPath), expectedPath);
  CheckBeforeGrading(files, recursive, expected);

  Report report(json, expectedPath);
  Walk walk;
  walk.recursive = recursive;
  walk.file = [&](const std::string& file) { Grade(file, expected, report); };
  walk.problem = [&](const std::string& where, const std::string& message) { report.Error(where, message); };
  walk.leftOut = [](const std::string& file) {
    std::fprintf(stderr, "vtxtool check: left out %s: a name starting with ._ is a copy of another file's "
                         "attributes that some systems make, not a circuit\n",
                 OneLine(file).c_str());
  };
  const bool folders = WalkArguments(files, walk);
  return report.Finish(folders || files.size() > 1);
}

}  // namespace vtx::tool
