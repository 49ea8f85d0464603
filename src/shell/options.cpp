/*
 * Turns the command line and an optional configuration file into ProgramOptions.
 * ParseProgramOptions first finds the configuration file, reads it whole and applies its lines. It
 * reports each problem there and carries on, then walks argv, so a palette given on the command
 * line overrides the file's. Arguments that are not options are collected after argv[0] in
 * options.arguments. Help, version and usage errors stop the parse with an exit status instead of
 * OPTIONS_RUN.
 */
#include "shell/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

namespace vtx {

namespace {

// A printf format: its single %s takes the program name.
const char* const USAGE =
    "usage: %s [OPTION...] [FILE[.VTX]]\n"
    "\n"
    "Simulates small digital logic circuits. FILE is the circuit to open (\".VTX\"\n"
    "is added when the name has no full stop).\n"
    "\n"
    "  --palette=classic|safe  colours of the logic states: classic (green true,\n"
    "                          red false) or safe (sky blue true, orange false,\n"
    "                          false wires dashed), for colour-blind eyes and\n"
    "                          grey-scale printouts\n"
    "  --scale=N               window N times 640x480 (a whole number, 1 to 16;\n"
    "                          without it: the largest size that fits)\n"
    "  --fullscreen            start full screen (Alt+Enter switches)\n"
    "  -h, --help              show this help and end\n"
    "  --version               show the version and end\n"
    "  --                      end of the options: the rest is the file name\n"
    "\n"
    "The default palette can be set in $XDG_CONFIG_HOME/voltarix/voltarix.conf\n"
    "(~/.config/voltarix/voltarix.conf) with the line: palette=safe\n";

// The name the program was started by, without its folder.
const char* ProgramName(int argc, char** argv) {
  // Without a usable argv[0] the fixed name stands in, so every message still starts with a
  // program name.
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "voltarix";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

// Usage errors end with status 2; the program name appears twice, as the prefix and in the hint to
// run --help.
int UsageError(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n(%s --help shows the options)\n", program, why.c_str(), program);
  return 2;
}

// "--scale=N", N a whole number from 1 to 16.
bool ParseScale(std::string_view text, int& scale) {
  // At most two characters, all digits, so "016", "+2" and "2x" fail before the range check. For
  // "12", n becomes 1 and then 12, which is accepted. On failure `scale` keeps its value.
  if (text.empty() || text.size() > 2) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 16) return false;
  scale = n;
  return true;
}

// Strips spaces, tabs and carriage returns at both ends, so lines of a file with CRLF line ends
// compare cleanly; an all-blank input gives an empty string.
std::string Trim(std::string_view s) {
  const char* space = " \t\r";
  const size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(space);
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string ConfigurationPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as desktops do.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/voltarix/voltarix.conf";
  const char* home = std::getenv("HOME");
  // HOME is the fallback; with neither variable usable the path is empty and ParseProgramOptions
  // skips the configuration file altogether.
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/voltarix/voltarix.conf";
  return {};
}

bool ReadConfigurationFile(const std::string& path, std::string& text, std::string& problem) {
  text.clear();
  problem.clear();
  // O_NONBLOCK keeps open from waiting on a FIFO at this path; the file-type checks below then
  // turn it away.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A file that does not exist is no problem: false with `problem` empty, so nothing is
    // reported.
    if (errno != ENOENT) problem = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  // A folder is tested first for its clearer message; any other file type that is not regular
  // fails the next test.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    problem = "is a folder, not a configuration file";
    return false;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    problem = "is not a plain file";
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried, not taken as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot be read: ") + std::strerror(errno);
      close(fd);
      return false;
    }
    // End of file; `text` then holds the whole file, read 4096 bytes at a time.
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

void ReadConfiguration(const std::string& fileText, const std::string& path, ProgramOptions& options,
                       std::vector<std::string>& problems) {
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  // rfind with position 0 tests only whether the text starts with the mark, so a mark anywhere
  // else stays in the text.
  const std::string_view text =
      std::string_view(fileText).substr(std::string_view(fileText).rfind(BYTE_ORDER_MARK, 0) == 0 ? 3 : 0);
  std::istringstream in{std::string(text)};
  std::string line;
  // Blank and comment lines are counted too, so the numbers in messages match an editor's line
  // numbers.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Only the first '=' splits the line, and both sides are trimmed, so "palette = safe" is
    // accepted.
    const size_t eq = trimmed.find('=');
    if (eq == std::string::npos) {
      problems.push_back(where + "expected a setting like palette=safe, not \"" + trimmed + "\"");
      continue;
    }
    const std::string key = Trim(std::string_view(trimmed).substr(0, eq));
    const std::string value = Trim(std::string_view(trimmed).substr(eq + 1));
    if (key != "palette") {
      problems.push_back(where + "unknown setting \"" + key + "\" (known: palette)");
    } else if (!ParsePaletteName(value, options.palette)) {
      problems.push_back(where + "palette is classic or safe, not \"" + value + "\"");
    }
  }
}

int ParseProgramOptions(int argc, char** argv, ProgramOptions& options) {
  const char* program = ProgramName(argc, argv);
  options.arguments.clear();
  options.arguments.push_back(argc > 0 ? argv[0] : nullptr);

  // The file is applied before argv is read, so a --palette later on the command line wins.
  const std::string config = ConfigurationPath();
  if (!config.empty()) {
    std::string text, problem;
    std::vector<std::string> problems;
    if (ReadConfigurationFile(config, text, problem))
      ReadConfiguration(text, config, options, problems);
    else if (!problem.empty())
      problems.push_back(config + ": " + problem);
    // A mistake there must not keep the program from starting.
    for (const std::string& p : problems) std::fprintf(stderr, "%s: %s (ignored)\n", program, p.c_str());
  }

  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "-h" is the one short option, as nearly every program has it; any
    // other word with a single dash is part of the file name as before.
    const bool help = arg == "--help" || arg == "-h";
    // After "--", or for any word not starting with "--" except -h, the word belongs to the file
    // name. So "-x" is a name word, and after "--" so is "--help".
    if (optionsEnded || (arg.rfind("--", 0) != 0 && !help)) {
      options.arguments.push_back(argv[i]);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (help) {
      // Help and version end the parse at once with status 0, even if later arguments are wrong.
      std::printf(USAGE, program);
      return 0;
    } else if (arg == "--version") {
      std::printf("%s %s\n", program, VOLTARIX_VERSION);
      return 0;
    } else if (arg == "--fullscreen") {
      options.fullScreen = true;
    } else if (arg.rfind("--palette=", 0) == 0) {
      // 10 is the length of "--palette="; an empty value is passed on like any other.
      const std::string_view name = arg.substr(10);
      if (!ParsePaletteName(name, options.palette))
        return UsageError(program, "--palette is classic or safe, not \"" + std::string(name) + "\"");
    } else if (arg.rfind("--scale=", 0) == 0) {
      // 8 is the length of "--scale="; "--scale=3" yields 3.
      if (!ParseScale(arg.substr(8), options.scale))
        return UsageError(program, "--scale needs a whole number from 1 to 16, not \"" + std::string(arg.substr(8)) + "\"");
    } else if (arg == "--palette" || arg == "--scale") {
      return UsageError(program, std::string(arg) + " needs its value after an equals sign (" + std::string(arg) +
                                     (arg == "--scale" ? "=2)" : "=safe)"));
    } else {
      return UsageError(program, "unknown option " + std::string(arg));
    }
  }
  // The terminating null is pushed only when the program is to run; the early returns leave
  // `arguments` without it.
  options.arguments.push_back(nullptr);  // as argv ends
  return OPTIONS_RUN;
}

}  // namespace vtx
