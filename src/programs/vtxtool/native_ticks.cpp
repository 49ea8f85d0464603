// Native code for long runs of ticks: the circuit the quick way takes
// (model/levelised.h), written out as a C function and built with the
// system's C compiler, so that `vtxtool trace --ticks N` and `check` run
// millions of ticks at the speed of compiled code. The built code is kept
// in the user's cache folder for the next run of the same circuit.
//
// The function does per tick what LevelisedTick does, in the same rounds,
// but evaluates every gate a round may reach instead of following events:
// from a settled table a gate whose inputs did not move keeps its value when
// evaluated again, so the values are the same. After the clocks' toggle
// only the gates the clocks reach are evaluated, after a commit all of them.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/levelised.h"
#include "vtxtool.h"

extern char** environ;

namespace vtx::tool {

namespace {

std::string Value(int row) { return row == LevelisedCircuit::ALWAYS_TRUE ? "1" : "s" + std::to_string(row); }

std::string Gate(const LevelisedCircuit::Gate& g) {
  const std::string a = Value(g.a), b = Value(g.b), old = Value(g.row);
  std::string e;
  switch (g.table) {
    case AND_TABLE: e = a + " & " + b; break;
    case OR_TABLE: e = a + " | " + b; break;
    case XOR_TABLE: e = a + " ^ " + b; break;
    case NAND_TABLE: e = "(" + a + " & " + b + ") ^ 1"; break;
    case NOR_TABLE: e = "(" + a + " | " + b + ") ^ 1"; break;
    case NOT_TABLE: e = a + " ^ 1"; break;
    case FOLLOW_A: e = a; break;
    case LATCH_TABLE: e = b + " ? " + a + " : " + old; break;
    default:
      e = "(" + std::to_string(g.table) + " >> (" + a + " | " + b + " << 1 | " + old + " << 2)) & 1";
      break;
  }
  return "      " + old + " = " + e + ";\n";
}

using Run = unsigned long long (*)(uint8_t* values, unsigned long long ticks, int* settled);

struct Loaded {
  uint64_t build = 0;  // the LevelisedCircuit build it was made for
  void* library = nullptr;
  Run run = nullptr;
};
Loaded loaded;

// Rows the given rows reach through gates, the given ones included.
std::vector<bool> Reached(const LevelisedCircuit& net, std::vector<bool> seeds) {
  for (int g = 0; g < net.gateCount; ++g) {
    const LevelisedCircuit::Gate& gate = net.gates[g];
    if ((gate.a < net.count && seeds[gate.a]) || (gate.b < net.count && seeds[gate.b])) seeds[gate.row] = true;
  }
  return seeds;
}

// Whether every flip-flop captures in the first round after a tick: none
// is clocked from a flip-flop's output. The code evaluates every gate in
// every round, which pays when the rounds are few; a ripple chain, whose
// rounds each move a stage or two, goes faster the event-driven way.
bool Synchronous(const LevelisedCircuit& net) {
  std::vector<bool> seeds(static_cast<size_t>(net.count), false);
  for (int k = 0; k < net.clockedStart[net.count]; ++k) seeds[static_cast<size_t>(net.clockedRow[k])] = true;
  const std::vector<bool> fromFlipFlops = Reached(net, seeds);
  for (int r = 0; r < net.count; ++r)
    if (net.clockedStart[r] != net.clockedStart[r + 1] && fromFlipFlops[static_cast<size_t>(r)]) return false;
  return true;
}

// Where made code is kept between runs, as Verilator's is: the user's
// cache folder (an absolute XDG_CACHE_HOME, else ~/.cache), "voltarix".
std::string CacheFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return "";
  }
  mkdir(base.c_str(), 0700);
  const std::string folder = base + "/voltarix";
  mkdir(folder.c_str(), 0700);
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : "";
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

bool WriteAll(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

bool Compile(const std::string& source, const std::string& library) {
  const char* argv[] = {"cc", "-O1", "-w", "-fPIC", "-shared", "-o", library.c_str(), source.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawnp(&pid, "cc", &quiet, nullptr, const_cast<char**>(argv), environ) == 0)
    while (waitpid(pid, &status, 0) < 0) {}
  posix_spawn_file_actions_destroy(&quiet);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Run Load(const std::string& library) {
  loaded.library = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  return loaded.library ? reinterpret_cast<Run>(dlsym(loaded.library, "voltarix_ticks")) : nullptr;
}

// The function for the circuit: from the cache when the same source was
// built before (the source kept beside it is compared, not only named by
// its hash), else written, built and put there; nullptr when that fails.
Run Make(const LevelisedCircuit& net) {
  const std::string text = NativeTicksSource(net);
  const std::string folder = CacheFolder();
  if (folder.empty()) return nullptr;
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  char name[32];
  std::snprintf(name, sizeof name, "ticks-%016llx", static_cast<unsigned long long>(hash));
  const std::string stem = folder + "/" + name;
  if (ReadAll(stem + ".c") == text)
    if (Run run = Load(stem + ".so")) return run;
  // Built under names of this process's own, then renamed into place, so
  // that two runs at once never load a half-written file.
  const std::string mine = stem + "." + std::to_string(getpid());
  Run run = nullptr;
  if (WriteAll(mine + ".c", text) && Compile(mine + ".c", mine + ".so") &&
      std::rename((mine + ".so").c_str(), (stem + ".so").c_str()) == 0 &&
      std::rename((mine + ".c").c_str(), (stem + ".c").c_str()) == 0)
    run = Load(stem + ".so");
  std::remove((mine + ".c").c_str());
  std::remove((mine + ".so").c_str());
  return run;
}

}  // namespace

std::string NativeTicksSource(const LevelisedCircuit& net) {
  const int n = net.count;
  std::vector<bool> clocks(static_cast<size_t>(n), false);
  for (int k = 0; k < net.clockCount; ++k) clocks[static_cast<size_t>(net.clocks[k])] = true;
  const std::vector<bool> fromClocks = Reached(net, clocks);
  std::string some, all;  // the gates the clocks reach; all gates
  for (int g = 0; g < net.gateCount; ++g) {
    all += Gate(net.gates[g]);
    if (fromClocks[net.gates[g].row]) some += Gate(net.gates[g]);
  }
  std::string c = "/* Made by vtxtool for one circuit: see native_ticks.cpp. */\n"
                  "typedef unsigned char u8;\n"
                  "unsigned long long voltarix_ticks(u8* v, unsigned long long ticks, int* settled) {\n";
  for (int i = 0; i < n; ++i) c += "  u8 s" + std::to_string(i) + " = v[" + std::to_string(i) + "];\n";
  std::string captures, commits;
  for (int r = 0; r < n; ++r) {
    if (net.clockedStart[r] == net.clockedStart[r + 1]) continue;
    const std::string p = "p" + std::to_string(r), s = "s" + std::to_string(r);
    c += "  u8 " + p + " = " + s + ";\n";  // settled: every previous state is the state
    captures += "      if (!" + p + " && " + s + ") {\n        any = 1;\n";
    for (int k = net.clockedStart[r]; k < net.clockedStart[r + 1]; ++k) {
      const std::string f = std::to_string(net.clockedRow[k]);
      c += "  u8 x" + f + " = 0, k" + f + " = 0;\n";
      captures += "        x" + f + " = " + Value(net.clockedData[k]) + ";\n        k" + f + " = 1;\n";
      commits += "      if (k" + f + ") {\n        s" + f + " = x" + f + ";\n        k" + f + " = 0;\n      }\n";
    }
    captures += "      }\n      " + p + " = " + s + ";\n";
  }
  std::string store;
  for (int i = 0; i < n; ++i) store += "  v[" + std::to_string(i) + "] = s" + std::to_string(i) + ";\n";
  c += "  unsigned long long t = 0;\n"
       "  *settled = 1;\n"
       "  while (t < ticks && *settled) {\n"
       "    ++t;\n";
  for (int k = 0; k < net.clockCount; ++k) c += "    s" + std::to_string(net.clocks[k]) + " ^= 1;\n";
  // As LevelisedTick: at most `count` rounds, the last one only settled.
  c += "    for (int round = 0;; ++round) {\n"
       "      if (round == 0) {\n" + some + "      } else {\n" + all + "      }\n"
       "      if (round == " + std::to_string(n) + ") {\n        *settled = 0;\n        break;\n      }\n"
       "      int any = 0;\n" + captures +
       "      if (!any) break;\n" + commits +
       "    }\n"
       "  }\n" + store +
       "  return t;\n"
       "}\n";
  return c;
}

TicksRun RunNativeTicks(const LevelisedCircuit& net, uint8_t* values, uint64_t ticks) {
  // Making the code takes half a second or so the first time, about what
  // the quick way needs for a few million rows' worth of ticks; and it can
  // be switched off (VOLTARIX_NATIVE_TICKS=0).
  constexpr uint64_t WORTH_IT = uint64_t{1} << 26;  // ticks times rows
  if (ticks < WORTH_IT / static_cast<uint64_t>(net.count + 1)) return {};
  if (const char* off = std::getenv("VOLTARIX_NATIVE_TICKS"); off && std::string(off) == "0") return {};
  return NativeTicks(net, values, ticks);
}

TicksRun NativeTicks(const LevelisedCircuit& net, uint8_t* values, uint64_t ticks) {
  TicksRun declined;
  if (loaded.build != net.build) {
    if (loaded.library) dlclose(loaded.library);
    loaded = Loaded{net.build, nullptr, nullptr};
    if (Synchronous(net)) loaded.run = Make(net);
  }
  if (!loaded.run) return declined;
  TicksRun run;
  int settled = 0;
  run.ticks = loaded.run(values, ticks, &settled);
  run.settled = settled != 0;
  return run;
}

}  // namespace vtx::tool
