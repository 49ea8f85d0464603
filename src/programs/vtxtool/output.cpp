// The arguments of the subcommands, and the files they write.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/palette.h"
#include "io/circuit_file.h"
#include "io/durable_file.h"
#include "vtxtool.h"

namespace vtx::tool {

// Reads the arguments from left to right. -h or --help sets help, anything not shaped like an
// option becomes a positional, and each option is matched against `rules` before its name and
// value are appended to `given` in order. Repeats are kept, so Values sees every one and Value
// sees the last.
Options::Options(const std::string& command, const std::vector<Rule>& rules, const std::vector<std::string>& args)
    : command(command) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
      continue;
    }
    // A lone "-" or a dash followed by a digit, such as "-5", stays a positional, so negative
    // numbers are not read as options.
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
      positionals.push_back(arg);
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    // Only a long option may carry its value after "=", as in "--ticks=8". "-o=x" keeps the whole
    // text as its name and then fails the rule lookup.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const Rule* rule = nullptr;
    for (const Rule& s : rules)
      if (s.name == name) rule = &s;
    // Usage always throws, so a null rule is never used below.
    if (!rule) Usage("unknown option " + name);
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) Usage(name + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "-o -x" names the file
      // "-x".
      value = args[++i];
    } else if (!rule->takesValue && inlineValue) {
      Usage(name + " takes no value");
    }
    given.emplace_back(name, value);
  }
}

bool Options::Has(const std::string& name) const {
  for (const auto& g : given)
    if (g.first == name) return true;
  return false;
}

std::string Options::Value(const std::string& name, const std::string& fallback) const {
  std::string value = fallback;
  for (const auto& g : given)
    if (g.first == name) value = g.second;  // the last one given counts
  return value;
}

std::vector<std::string> Options::Values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& g : given)
    if (g.first == name) values.push_back(g.second);
  return values;
}

// Returns fallback when the option is absent. Otherwise the last value given must be a whole
// decimal number that fits a long long (errno reports overflow) and lies within [low, high]. For
// example, "12x" leaves end at 'x' and is refused.
long long Options::Number(const std::string& name, long long fallback, long long low, long long high) const {
  if (!Has(name)) return fallback;
  const std::string text = Value(name);
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < low || n > high)
    Usage(name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
          text + "\"");
  return n;
}

void Options::Usage(const std::string& why) const {
  throw Failure{STATUS_BAD_INPUT, "vtxtool " + command + ": " + why + "\n(vtxtool " + command + " --help shows how)"};
}

OutputFile::OutputFile(const std::string& command, const std::string& path, const std::vector<std::string>& inputs)
    : command(command), path(path), inputs(inputs) {
  // Checking here refuses a bad output path as soon as the file is named, before any work is done.
  Check();
}

void OutputFile::Refuse(const std::string& why) const {
  throw Failure{STATUS_BAD_INPUT, "vtxtool " + command + ": cannot write " + path + ": " + why};
}

void OutputFile::Check() const {
  if (IsDirectory(path)) Refuse("it is a folder");
  const std::string target = WriteTargetOf(path);
  if (IsWriteProtected(target)) Refuse("it is write-protected");
  // Device and inode are compared rather than names, so an input reached through another path or
  // link is still caught.
  const FileIdentity out = IdentityOf(target);
  for (const std::string& input : inputs) {
    // The input as the command opens it: matched without regard to case,
    // a circuit also with ".VTX" added.
    for (const std::string& name : {input, input + ".VTX"}) {
      char resolved[PATH_MAX];
      ResolveFileName(name.c_str(), resolved, sizeof resolved);
      const FileIdentity in = IdentityOf(resolved);
      if (out.exists && in.exists && in.device == out.device && in.inode == out.inode)
        Refuse("it is also an input (" + input + ")");
    }
  }
  // The folder of the write target must exist; a missing one is reported by its name.
  if (!IsDirectory(FolderOf(target))) Refuse("no such folder " + FolderOf(target));
}

void OutputFile::Write(const std::string& bytes) const {
  Check();  // again: the work may have taken a while
  // A failed write is reported with the system's text for its error number.
  const WriteOutcome outcome = ReplaceFile(WriteTargetOf(path), bytes);
  if (!outcome.ok) Refuse(std::strerror(outcome.error));
}

std::optional<OutputFile> OptionalOutput(const Options& options, const std::string& command,
                                         const std::vector<std::string>& inputs) {
  if (!options.Has("-o") && !options.Has("--output")) return std::nullopt;
  // When both -o and --output are given, -o wins.
  const std::string out = options.Has("-o") ? options.Value("-o") : options.Value("--output");
  if (out.empty()) options.Usage("-o needs a file name");
  // Built in place, so the constructor's Check runs now and may throw.
  return std::optional<OutputFile>(std::in_place, command, out, inputs);
}

void WriteOutput(const std::optional<OutputFile>& file, const std::string& text) {
  if (file) {
    file->Write(text);
  } else {
    // Without an output file the text goes to standard output byte for byte.
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void UsePaletteOption(const Options& options) {
  Palette palette = Palette::CLASSIC;
  // Without --palette the classic palette is used; any name ParsePaletteName rejects stops the
  // command.
  const std::string name = options.Value("--palette", "classic");
  if (!ParsePaletteName(name, palette)) options.Usage("--palette is classic or safe, not \"" + name + "\"");
  SetPalette(palette);
}

}  // namespace vtx::tool
