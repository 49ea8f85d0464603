// Proof by a simulator no one here wrote: generates circuits, exports each
// with `vtxtool verilog --testbench N`, runs it with Icarus Verilog and
// requires its output to equal `vtxtool trace --all --format csv` byte for
// byte.
//
//   verilog_differential VTXTOOL [CIRCUITS] [SEED]
//
// Most circuits are built inside the exportable class (combinational logic,
// synchronous designs, ripple counters, latches enabled by buttons) and must
// be exported; the rest are wired at random, and whichever of those the
// exporter accepts must agree too. Exit status 0 when every exported circuit
// agrees, 1 otherwise, 2 when iverilog or vvp is missing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Type : int {
  AND = 1, OR, NOT, BUTTON, NAND, NOR, XOR, LATCH, FLIP_FLOP, NODE, CLOCK, TERMINAL,
  NAND_DEMORGAN, NOR_DEMORGAN, NOT_DEMORGAN, LABEL
};

struct Object {
  int type;
  int a = -1, b = -1;  // inputs, as indices into the generator's list
  bool state = false;
  std::string name;  // a label beside it, or empty
};

// Names a student might write, chosen to need the exporter's care: blanks,
// a leading digit, Verilog keywords, CSV and format characters, code page
// 437 letters, and names equal but for case or characters Verilog lacks.
const char* const NAMES[] = {"A",   "b",     "Sum",   "1st",  "and",  "out q", "x,y", "\"q\"", "50%",
                             "a\\b", "\x82t\x82", "Q",   "q",    "Q-1",  "Q_1",  "reg",  "#1",   "wire",
                             "tick", "dut",   "clocks", "CLK",  "en",   "D"};

const int GATES[] = {AND, OR, NOT, NAND, NOR, XOR, NAND_DEMORGAN, NOR_DEMORGAN, NOT_DEMORGAN, NODE};

bool TwoInputs(int type) { return type != NOT && type != NOT_DEMORGAN && type != NODE && type != TERMINAL; }

enum class Profile { COMBINATIONAL, SYNCHRONOUS, RIPPLE, LATCHES, RANDOM };
const char* const PROFILE_NAMES[] = {"combinational", "synchronous", "ripple", "latches", "random"};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng(seed) {}

  std::vector<Object> Make(Profile profile) {
    objects.clear();
    switch (profile) {
      case Profile::COMBINATIONAL: Combinational(); break;
      case Profile::SYNCHRONOUS: Synchronous(); break;
      case Profile::RIPPLE: Ripple(); break;
      case Profile::LATCHES: Latches(); break;
      case Profile::RANDOM: Random(); break;
    }
    Name();
    return objects;
  }

 private:
  std::mt19937 rng;
  std::vector<Object> objects;

  int Pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <typename T> T From(const std::vector<T>& v) { return v[static_cast<size_t>(Pick(static_cast<int>(v.size())))]; }

  int Add(int type, int a = -1, int b = -1) {
    Object o;
    o.type = type;
    o.a = a;
    o.b = TwoInputs(type) ? b : -1;
    o.state = Chance(50);
    objects.push_back(o);
    return static_cast<int>(objects.size()) - 1;
  }
  // An input from `pool`, now and then left unconnected (it reads as 1).
  int Input(const std::vector<int>& pool) { return pool.empty() || Chance(4) ? -1 : From(pool); }

  // `count` gates over `pool`, each new gate joining the pool; some sources
  // feed many gates (wide fan-out). Returns the gates.
  std::vector<int> Gates(std::vector<int>& pool, int count) {
    std::vector<int> made;
    const int popular = pool.empty() ? -1 : From(pool);
    for (int k = 0; k < count; ++k) {
      const int type = GATES[Pick(sizeof GATES / sizeof GATES[0])];
      const int a = popular >= 0 && Chance(30) ? popular : Input(pool);
      const int g = Add(type, a, Input(pool));
      made.push_back(g);
      pool.push_back(g);
    }
    return made;
  }
  void Terminals(const std::vector<int>& pool, int count) {
    for (int k = 0; k < count && !pool.empty(); ++k) Add(TERMINAL, From(pool));
  }
  // A clock line from `root`: directly or through NOT and NODE.
  int ClockLine(int root) {
    int at = root;
    for (int k = Pick(3); k > 0; --k) at = Add(Chance(50) ? (Chance(50) ? NOT : NOT_DEMORGAN) : NODE, at);
    return at;
  }
  std::vector<int> Buttons(int count) {
    std::vector<int> b;
    for (int k = 0; k < count; ++k) b.push_back(Add(BUTTON));
    return b;
  }

  void Combinational() {
    std::vector<int> pool = Buttons(1 + Pick(4));
    Gates(pool, 3 + Pick(14));
    Terminals(pool, 1 + Pick(5));
    if (Chance(30)) Add(CLOCK);  // a clock that nothing reads
  }

  // Flip-flops on the clocks; their data from the flip-flops and the
  // buttons through gates, never from a clock.
  void Synchronous() {
    std::vector<int> clocks;
    for (int k = 1 + Pick(2); k > 0; --k) clocks.push_back(Add(CLOCK));
    std::vector<int> pool = Buttons(Pick(3));
    std::vector<int> flops;
    for (int k = 2 + Pick(5); k > 0; --k) flops.push_back(Add(FLIP_FLOP));
    pool.insert(pool.end(), flops.begin(), flops.end());
    Gates(pool, 3 + Pick(10));
    for (int f : flops) {
      objects[static_cast<size_t>(f)].a = Input(pool);
      objects[static_cast<size_t>(f)].b = ClockLine(From(clocks));
    }
    std::vector<int> seen = pool;
    seen.insert(seen.end(), clocks.begin(), clocks.end());
    Terminals(seen, 1 + Pick(4));
  }

  // Each stage clocked by the one before it (through NOT or not); its data
  // from anything but the stage that clocks it.
  void Ripple() {
    const int clock = Add(CLOCK);
    const int stages = 2 + Pick(5);
    std::vector<int> flops;
    for (int k = 0; k < stages; ++k) flops.push_back(Add(FLIP_FLOP));
    std::vector<int> buttons = Buttons(Pick(2));
    for (int k = 0; k < stages; ++k) {
      std::vector<int> pool = buttons;
      for (int j = 0; j < stages; ++j)
        if (j != k - 1) pool.push_back(flops[static_cast<size_t>(j)]);
      if (k > 0 && Chance(30)) pool.push_back(clock);
      int data;
      if (Chance(60)) {
        data = Add(Chance(50) ? NOT : NOT_DEMORGAN, flops[static_cast<size_t>(k)]);  // a counter stage
      } else {
        std::vector<int> gates = Gates(pool, 1 + Pick(3));
        data = gates.back();
      }
      objects[static_cast<size_t>(flops[static_cast<size_t>(k)])].a = data;
      objects[static_cast<size_t>(flops[static_cast<size_t>(k)])].b =
          ClockLine(k == 0 ? clock : flops[static_cast<size_t>(k - 1)]);
    }
    std::vector<int> out = flops;
    Terminals(out, 1 + Pick(stages));
  }

  // Latches opened by buttons, holding values made from flip-flops on a
  // clock; the flip-flops may read the latches.
  void Latches() {
    const int clock = Add(CLOCK);
    std::vector<int> buttons = Buttons(1 + Pick(3));
    std::vector<int> flops;
    for (int k = 1 + Pick(3); k > 0; --k) flops.push_back(Add(FLIP_FLOP));
    std::vector<int> pool = flops;
    std::vector<int> latches;
    std::vector<std::vector<int>> follows;  // per latch: the buttons it may change with
    for (int k = 1 + Pick(3); k > 0; --k) {
      // The data comes from anything that does not change with the enable.
      const int enable = From(buttons);
      std::vector<int> inputs = flops, with = {enable};
      for (int b : buttons)
        if (b != enable) inputs.push_back(b), with.push_back(b);
      for (size_t j = 0; j < latches.size(); ++j)
        if (std::find(follows[j].begin(), follows[j].end(), enable) == follows[j].end()) {
          inputs.push_back(latches[j]);
          with.insert(with.end(), follows[j].begin(), follows[j].end());
        }
      follows.push_back(with);
      std::vector<int> gates = Gates(inputs, Pick(3));
      const int data = gates.empty() ? Input(inputs) : gates.back();
      const int latch = Add(LATCH, data, ClockLine(enable));
      latches.push_back(latch);
      pool.push_back(latch);
    }
    Gates(pool, Pick(4));
    for (int f : flops) {
      objects[static_cast<size_t>(f)].a = Input(pool);
      objects[static_cast<size_t>(f)].b = ClockLine(clock);
    }
    std::vector<int> out = pool;
    out.push_back(clock);
    Terminals(out, 1 + Pick(4));
  }

  // Wired mostly forwards, now and then anywhere: loops, gated clocks,
  // races and all. The exporter decides; what it accepts must still agree.
  void Random() {
    static const int TYPES[] = {AND, OR, NOT, BUTTON, NAND, NOR, XOR, LATCH, FLIP_FLOP, NODE, CLOCK,
                                TERMINAL, NAND_DEMORGAN, NOR_DEMORGAN, NOT_DEMORGAN};
    const int n = 4 + Pick(16);
    for (int k = 0; k < n; ++k) Add(k < 2 ? (k == 0 ? CLOCK : BUTTON) : TYPES[Pick(sizeof TYPES / sizeof TYPES[0])]);
    std::vector<int> clockLike;
    for (int k = 0; k < n; ++k) {
      Object& o = objects[static_cast<size_t>(k)];
      if (o.type == CLOCK || o.type == BUTTON || o.type == FLIP_FLOP) clockLike.push_back(k);
    }
    auto input = [&](int k) { return Chance(5) ? -1 : Chance(85) && k > 0 ? Pick(k) : Pick(n); };
    for (int k = 0; k < n; ++k) {
      Object& o = objects[static_cast<size_t>(k)];
      if (o.type == BUTTON || o.type == CLOCK) continue;
      o.a = input(k);
      if (!TwoInputs(o.type)) continue;
      const bool clocked = o.type == FLIP_FLOP || o.type == LATCH;
      o.b = clocked && Chance(75) ? From(clockLike) : input(k);
    }
  }

  void Name() {
    for (Object& o : objects)
      if ((o.type == BUTTON || o.type == CLOCK || o.type == TERMINAL || o.type == FLIP_FLOP || o.type == LATCH) &&
          Chance(35))
        o.name = NAMES[Pick(sizeof NAMES / sizeof NAMES[0])];
  }

 public:
  // The rows in a shuffled order: the program settles in row order, so
  // sources come both before and after the rows that read them.
  std::string File(const std::vector<Object>& objects) {
    std::vector<int> order(objects.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<int> rowOf(objects.size());
    for (size_t r = 0; r < order.size(); ++r) rowOf[static_cast<size_t>(order[r])] = static_cast<int>(r);
    std::vector<std::string> lines, labels;
    // Each object on a row of its own, 40 pixels apart, its label beside it.
    for (size_t r = 0; r < order.size(); ++r) {
      const Object& o = objects[static_cast<size_t>(order[r])];
      const int y = 20 + 40 * static_cast<int>(r);
      auto ref = [&](int i) { return i < 0 ? -1 : rowOf[static_cast<size_t>(i)]; };
      std::ostringstream line;
      line << o.type << '\t' << 200 << '\t' << y << '\t' << ref(o.a) << '\t' << ref(o.b) << '\t' << (o.state ? -1 : 0);
      lines.push_back(line.str());
      if (o.name.empty()) continue;
      const bool left = o.type == BUTTON || o.type == CLOCK;
      uint8_t text[6] = {0, 0, 0, 0, 0, 0};
      for (size_t k = 0; k < 6 && k < o.name.size(); ++k) text[k] = static_cast<uint8_t>(o.name[k]);
      auto pair = [&](int k) { return static_cast<int16_t>(text[k] | (text[k + 1] << 8)); };
      std::ostringstream label;
      label << LABEL << '\t' << (left ? 200 - 6 * static_cast<int>(o.name.size()) - 8 : 240) << '\t' << y + 2 << '\t'
            << pair(2) << '\t' << pair(4) << '\t' << pair(0);
      labels.push_back(label.str());
    }
    std::string file = std::to_string(lines.size() + labels.size()) + "\r\n";
    for (const std::string& l : lines) file += l + "\r\n";
    for (const std::string& l : labels) file += l + "\r\n";
    return file;
  }
};

// Runs a shell command; its standard output, and its exit status in *status.
std::string Run(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int raw = pclose(p);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verilog_differential VTXTOOL [CIRCUITS] [SEED]\n");
    return 2;
  }
  const std::string vtxtool = argv[1];
  const int circuits = argc > 2 ? std::atoi(argv[2]) : 300;
  const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 17;
  int status;
  Run("iverilog -V 2>&1", &status);
  if (status == 127 || status < 0) {
    std::fprintf(stderr, "iverilog is not installed (tools/setup-debian.sh installs it)\n");
    return 2;
  }
  char folder[] = "/tmp/verilog_differentialXXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string dir = folder;

  Generator generator(seed);
  int proven = 0, refused = 0, failures = 0;
  int provenBy[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < circuits && failures < 5; ++k) {
    // Four in five inside the class by construction, one at random.
    const Profile profile = static_cast<Profile>(k % 5);
    const std::vector<Object> objects = generator.Make(profile);
    const std::string base = dir + "/C" + std::to_string(k);
    {
      std::ofstream f(base + ".VTX", std::ios::binary);
      f << generator.File(objects);
    }
    const int ticks = 8 + k % 17;
    const std::string what = base + ".VTX (" + PROFILE_NAMES[static_cast<int>(profile)] + ")";
    const std::string refusal = Run(Quote(vtxtool) + " verilog " + Quote(base + ".VTX") + " -o " +
                                        Quote(base + ".v") + " --testbench " + std::to_string(ticks) + " 2>&1",
                                    &status);
    if (status != 0) {
      if (profile == Profile::RANDOM && status == 2 && refusal.find("cannot export") != std::string::npos) {
        ++refused;
        continue;
      }
      std::fprintf(stderr, "FAIL %s: vtxtool verilog exit %d:\n%s", what.c_str(), status, refusal.c_str());
      ++failures;
      continue;
    }
    const std::string expected = Run(Quote(vtxtool) + " trace " + Quote(base + ".VTX") + " --ticks " +
                                         std::to_string(ticks) + " --all --format csv 2>/dev/null",
                                     &status);
    Run("iverilog -g2005 -o " + Quote(base + ".vvp") + " " + Quote(base + ".v") + " >" + Quote(base + ".log") +
            " 2>&1",
        &status);
    if (status != 0) {
      std::fprintf(stderr, "FAIL %s: iverilog refused %s.v:\n%s", what.c_str(), base.c_str(),
                   Slurp(base + ".log").c_str());
      ++failures;
      continue;
    }
    const std::string simulated = Run("vvp -n " + Quote(base + ".vvp") + " 2>&1", &status);
    if (simulated != expected) {
      std::fprintf(stderr, "FAIL %s: iverilog and vtxtool trace differ\n--- vtxtool trace\n%s--- vvp\n%s", what.c_str(),
                   expected.c_str(), simulated.c_str());
      ++failures;
      continue;
    }
    ++proven;
    ++provenBy[static_cast<int>(profile)];
  }
  if (failures) {
    std::fprintf(stderr, "%d circuit(s) differ; kept in %s\n", failures, dir.c_str());
    return 1;
  }
  Run("rm -rf " + Quote(dir), &status);
  std::printf("%d circuits proven equal by iverilog (", proven);
  for (int p = 0; p < 5; ++p) std::printf("%s%d %s", p ? ", " : "", provenBy[p], PROFILE_NAMES[p]);
  std::printf("); %d random ones refused\n", refused);
  return 0;
}
