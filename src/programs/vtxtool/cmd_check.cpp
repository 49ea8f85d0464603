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
    "case), graded in byte order of their names; with --recursive also those in\n"
    "its subfolders, at the place of their folder's name in that order. Files are\n"
    "graded one at a time as they are found, so a folder of any size takes no\n"
    "more memory than one circuit.\n"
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
    "  --expect FILE  the expected table (else the last argument)\n"
    "  --recursive    also grade the circuits in the folders' subfolders\n"
    "  --json         one JSON document instead: {\"expected\", \"files\": [{\"file\",\n"
    "                 \"verdict\": \"pass\"|\"fail\"|\"error\", \"line\" and \"difference\"\n"
    "                 for a fail, \"problems\" for an error}], \"totals\"}\n"
    "\n"
    "Exit status: 0 every file passes, 1 some file fails or cannot be read,\n"
    "2 bad usage or an expected table that cannot be read (nothing is graded).\n";

bool EndsWithVtx(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".vtx") == 0;
}


std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Prints each verdict as soon as it is known, as text lines or as the
// entries of one JSON document, and keeps only the counts.
class Report {
 public:
  Report(bool json, const std::string& expectedPath) : json(json) {
    if (json) std::printf("{\"expected\": %s,\n \"files\": [", JsonString(expectedPath).c_str());
  }

  void Pass(const std::string& file) {
    ++passed;
    if (json) Entry(file, "\"verdict\": \"pass\"");
    else std::printf("PASS %s\n", file.c_str());
    Flush();
  }
  void Fail(const std::string& file, const std::string& difference, int line) {
    ++failed;
    if (json)
      Entry(file, "\"verdict\": \"fail\", " + (line > 0 ? "\"line\": " + std::to_string(line) + ", " : std::string()) +
                      "\"difference\": " + JsonString(difference));
    else
      std::printf("FAIL %s: %s\n", file.c_str(), difference.c_str());
    Flush();
  }
  // `message`: one problem a line, each naming the file.
  void Error(const std::string& file, const std::string& message) {
    ++errors;
    std::vector<std::string> problems = SplitLines(message);
    for (std::string& p : problems)
      if (p.rfind(file + ":", 0) != 0) p = file + ": " + p;
    if (json) {
      std::string list;
      for (const std::string& p : problems) list += (list.empty() ? "" : ", ") + JsonString(p);
      Entry(file, "\"verdict\": \"error\", \"problems\": [" + list + "]");
    } else {
      // One line per file: the first problem, and how many more there are
      // (vtxtool table FILE lists them all).
      std::string line = problems[0];
      if (problems.size() > 1) line += " (+" + std::to_string(problems.size() - 1) + " more)";
      std::printf("ERROR %s\n", line.c_str());
    }
    Flush();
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

  void Entry(const std::string& file, const std::string& fields) {
    std::printf("%s\n  {\"file\": %s, %s}", passed + failed + errors > 1 ? "," : "", JsonString(file).c_str(),
                fields.c_str());
  }
  static void Flush() { std::fflush(stdout); }
};

void Grade(const std::string& file, const ExpectedTable& expected, Report& report) {
  try {
    OpenCircuit(file);
    int line = 0;
    const std::string difference = CompareWithCircuit(expected, &line);
    if (difference.empty()) report.Pass(file);
    else report.Fail(file, difference, line);
  } catch (const ExpectedTableFailure&) {
    throw;  // the teacher's table, not this student's file
  } catch (const Failure& f) {
    report.Error(file, f.message);
  }
}

// Grades the circuit files of `folder` in byte order of their names; a
// subfolder (with `recursive`) takes its place in that order as "name/", so
// that the whole walk is in byte order of the paths. Only one folder's names
// are held at a time. Returns how many circuit files it found.
int GradeFolder(const std::string& folder, bool recursive, const ExpectedTable& expected, Report& report) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    report.Error(folder, folder + ": cannot read the folder: " + std::strerror(errno));
    return -1;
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
    if (recursive && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      entries.push_back({name + "/", true});  // a link to a folder is not followed: no walk in circles
    } else if (EndsWithVtx(name) && (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      entries.push_back({name, false});
    }
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  int found = 0;
  for (const Entry& e : entries) {
    if (e.folder) {
      found += std::max(0, GradeFolder(prefix + e.key.substr(0, e.key.size() - 1), true, expected, report));
    } else {
      Grade(prefix + e.key, expected, report);
      ++found;
    }
  }
  return found;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

  // The teacher's table is read whole before any student is graded.
  const ExpectedTable expected = ParseExpected(ReadWholeFile(expectedPath), expectedPath);
  Report report(json, expectedPath);
  bool summary = files.size() > 1;
  try {
    for (const std::string& file : files) {
      if (!IsFolder(file)) {
        Grade(file, expected, report);
        continue;
      }
      summary = true;
      if (GradeFolder(file, recursive, expected, report) == 0)
        report.Error(file, file + ": no circuit files (*.vtx) in this folder" +
                               (recursive ? std::string() : std::string(" (--recursive looks in its subfolders too)")));
    }
  } catch (const ExpectedTableFailure& f) {
    std::fflush(stdout);
    throw Failure{f.status, f.message};
  }
  return report.Finish(summary);
}

}  // namespace vtx::tool
