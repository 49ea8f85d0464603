// The arguments of the subcommands, and the files they write.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/palette.h"
#include "vtxtool.h"

namespace vtx::tool {

Options::Options(const std::string& command, const std::vector<Rule>& rules, const std::vector<std::string>& args)
    : command(command) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
      positionals.push_back(arg);
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const Rule* rule = nullptr;
    for (const Rule& s : rules)
      if (s.name == name) rule = &s;
    if (!rule) Usage("unknown option " + name);
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) Usage(name + " needs a value");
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

void UsePaletteOption(const Options& options) {
  Palette palette = Palette::CLASSIC;
  const std::string name = options.Value("--palette", "classic");
  if (!ParsePaletteName(name, palette)) options.Usage("--palette is classic or safe, not \"" + name + "\"");
  SetPalette(palette);
}

void WriteOutputFile(const std::string& command, const std::string& path, const std::string& bytes) {
  // Written beside it first, so that a failure leaves an older file whole.
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int error = errno;
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return;
  std::remove(temporary.c_str());
  throw Failure{STATUS_BAD_INPUT, "vtxtool " + command + ": cannot write " + path + ": " + std::strerror(error ? error : errno)};
}

}  // namespace vtx::tool
