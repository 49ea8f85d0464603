// Proof by simulators no one here wrote: generates circuits, exports each
// with `vtxtool verilog --testbench N` (most with some buttons pressed),
// runs it with Icarus Verilog (-g2005 and -g2012 in turn) and requires its
// output to equal `vtxtool trace --all --format csv` byte for byte; a share
// of them goes through Verilator too, all in one build.
//
//   verilog_differential VTXTOOL [CIRCUITS [SEED [IN_VERILATOR]]] [--course FOLDER]
//
// With --course, the circuits of FOLDER/course.txt (tests/vtxtool/course)
// come first, each in both Icarus standards and all in Verilator.
//
// The profiles cover both styles of module: combinational logic,
// synchronous designs, ripple counters and latches enabled by buttons come
// out structural; textbook circuits whose result depends on the order of
// evaluation (latches of two gates, gated clocks, clocks from latches,
// rings that never settle) and circuits wired at random mostly literal.
// Every circuit must export. Exit status 0 when every one agrees, 1
// otherwise, 2 when iverilog or verilator is missing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

enum class Profile { COMBINATIONAL, SYNCHRONOUS, RIPPLE, LATCHES, TEXTBOOK, RANDOM };
const char* const PROFILE_NAMES[] = {"combinational", "synchronous", "ripple", "latches", "textbook", "random"};
constexpr int PROFILES = 6;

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
      case Profile::TEXTBOOK: Textbook(); break;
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

  // What a course builds and the structural style cannot serve: latches
  // of two gates holding each other, gated clocks, clocks taken from a
  // latch, rings that never settle.
  void Textbook() {
    const int clock = Add(CLOCK);
    std::vector<int> pool = Buttons(1 + Pick(3));
    pool.push_back(clock);
    auto at = [&](int i) -> Object& { return objects[static_cast<size_t>(i)]; };
    for (int k = 1 + Pick(3); k > 0; --k) {
      switch (Pick(5)) {
        case 0: {  // an SR latch of NORs or NANDs
          const int type = Chance(50) ? NOR : (Chance(50) ? NAND : NAND_DEMORGAN);
          const int q = Add(type, From(pool)), qn = Add(type, From(pool));
          at(q).b = qn;
          at(qn).b = q;
          pool.push_back(q);
          pool.push_back(qn);
          break;
        }
        case 1: {  // a gated D latch of NANDs
          const int d = From(pool), e = From(pool);
          const int s = Add(NAND, d, e), r = Add(NAND, Add(NOT, d), e);
          const int q = Add(NAND, s), qn = Add(NAND, r);
          at(q).b = qn;
          at(qn).b = q;
          pool.push_back(q);
          break;
        }
        case 2: {  // a flip-flop on a gated clock
          const int gate = Add(Chance(50) ? AND : OR, clock, From(pool));
          const int ff = Add(FLIP_FLOP, -1, gate);
          at(ff).a = Chance(50) ? Add(NOT, ff) : From(pool);
          pool.push_back(ff);
          break;
        }
        case 3: {  // a flip-flop clocked by a latch
          const int latch = Add(LATCH, From(pool), From(pool));
          const int ff = Add(FLIP_FLOP, -1, latch);
          at(ff).a = Add(NOT, ff);
          pool.push_back(latch);
          pool.push_back(ff);
          break;
        }
        default: {  // a ring of one or three NOTs
          const int first = Add(NOT);
          int last = first;
          for (int j = 2 * Pick(2); j > 0; --j) last = Add(NOT, last);
          at(first).a = last;
          pool.push_back(last);
          break;
        }
      }
    }
    Gates(pool, Pick(4));
    Terminals(pool, 1 + Pick(4));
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

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The first `count` names of a CSV header line, as vtxtool writes them.
std::vector<std::string> HeaderNames(const std::string& csv, size_t count) {
  std::vector<std::string> names;
  std::string name;
  bool quoted = false;
  for (size_t i = 0; i < csv.size() && names.size() < count; ++i) {
    const char c = csv[i];
    if (quoted && c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
      name += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == '\n')) {
      names.push_back(name);
      name.clear();
      if (c == '\n') break;
    } else {
      name += c;
    }
  }
  return names;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Exported {
  std::string what;      // the file and its profile, for messages
  std::string verilog;   // module and testbench
  std::string expected;  // what vtxtool trace printed
  bool literal;
};

// Verilator builds in seconds, so many testbenches share one build: each
// waits for its turn and hands the turn on where it would end, and the run
// prints their traces one after another. The modules themselves are as
// exported, all started at time 0. Returns how many disagree.
int RunVerilator(const std::vector<Exported>& batch, const std::string& dir, int* proven) {
  std::string file = "// Many testbenches, one after another.\n";
  std::string tops;
  for (size_t k = 0; k < batch.size(); ++k) {
    std::string v = batch[k].verilog;
    const std::string start = "    #1;  // time 0 is the start as loaded\n";
    const std::string end = "    // no simulator adds a line of its own.\n";
    const size_t s = v.find(start), e = v.find(end);
    if (s == std::string::npos || e == std::string::npos) {
      std::fprintf(stderr, "FAIL %s: the testbench has no start or end to hand on the turn\n", batch[k].what.c_str());
      return 1;
    }
    v.insert(e + end.size(), "    batch.turn = " + std::to_string(k + 1) + ";\n");
    v.insert(s, "    wait (batch.turn == " + std::to_string(k) + ");\n");
    file += v;
    const size_t name = v.find("module ", v.find("The testbench ")) + 7;
    tops += "  " + v.substr(name, v.find(';', name) - name) + " run" + std::to_string(k) + " ();\n";
  }
  file += "module batch;\n  integer turn = 0;\n" + tops + "endmodule\n";
  Write(dir + "/batch.v", file);
  int status;
  const std::string log = Run("cd " + Quote(dir) + " && verilator --binary -j 2 --top-module batch -Mdir vobj" +
                                  " -MAKEFLAGS 'OPT_FAST=-O0 OPT_GLOBAL=-O0' batch.v >verilator.log 2>&1; echo $?",
                              &status);
  if (log != "0\n") {
    std::fprintf(stderr, "FAIL: verilator refused %s/batch.v:\n%s", dir.c_str(), Slurp(dir + "/verilator.log").c_str());
    return 1;
  }
  const std::string out = Run(Quote(dir + "/vobj/Vbatch") + " 2>&1", &status);
  int failures = 0;
  size_t at = 0;
  for (const Exported& e : batch) {
    size_t end = at;
    for (size_t n = Lines(e.expected); n > 0 && end != std::string::npos; --n) {
      end = out.find('\n', end);
      if (end != std::string::npos) ++end;
    }
    const std::string got = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end;
    if (got == e.expected) {
      ++proven[e.literal];
      continue;
    }
    std::fprintf(stderr, "FAIL %s: Verilator and vtxtool trace differ\n--- vtxtool trace\n%s--- verilator\n%s",
                 e.what.c_str(), e.expected.c_str(), got.c_str());
    if (++failures == 5) break;
  }
  return failures;
}

// What one run proves, and how its proofs went.
struct Prover {
  std::string vtxtool, dir;
  int failures = 0;
  int icarus[2] = {0, 0}, verilator[2] = {0, 0};  // proven: [structural, literal]
  std::vector<Exported> batch;                    // for Verilator at the end

  // Exports `vtx` with a testbench of `ticks` and the presses (as options),
  // and requires Icarus in each of `standards` to print what vtxtool trace
  // prints. Returns the export, or nothing (counted as a failure).
  bool Prove(const std::string& vtx, const std::string& what, int ticks, const std::string& presses,
             const std::vector<const char*>& standards, Exported* exported) {
    int status;
    const std::string base = vtx.substr(0, vtx.rfind('.'));
    const std::string v = dir + "/" + base.substr(base.rfind('/') + 1) + ".v";
    const std::string refusal = Run(Quote(vtxtool) + " verilog " + Quote(vtx) + " -o " + Quote(v) + " --testbench " +
                                        std::to_string(ticks) + presses + " 2>&1",
                                    &status);
    if (status != 0) {
      std::fprintf(stderr, "FAIL %s: vtxtool verilog exit %d:\n%s", what.c_str(), status, refusal.c_str());
      ++failures;
      return false;
    }
    const std::string expected = Run(Quote(vtxtool) + " trace " + Quote(vtx) + " --ticks " + std::to_string(ticks) +
                                         presses + " --all --format csv 2>/dev/null",
                                     &status);
    const std::string verilog = Slurp(v);
    const bool literal = verilog.find("// Style: literal") != std::string::npos;
    for (const char* standard : standards) {
      Run(std::string("iverilog ") + standard + " -o " + Quote(v + "vp") + " " + Quote(v) + " >" + Quote(v + ".log") +
              " 2>&1",
          &status);
      if (status != 0) {
        std::fprintf(stderr, "FAIL %s: iverilog %s refused %s:\n%s", what.c_str(), standard, v.c_str(),
                     Slurp(v + ".log").c_str());
        ++failures;
        return false;
      }
      const std::string simulated = Run("vvp -n " + Quote(v + "vp") + " 2>&1", &status);
      if (simulated != expected) {
        std::fprintf(stderr, "FAIL %s: iverilog %s and vtxtool trace differ\n--- vtxtool trace\n%s--- vvp\n%s",
                     what.c_str(), standard, expected.c_str(), simulated.c_str());
        ++failures;
        return false;
      }
    }
    ++icarus[literal];
    *exported = {what, verilog, expected, literal};
    return true;
  }

  void Report(const std::chrono::steady_clock::time_point started) {
    const auto icarusDone = std::chrono::steady_clock::now();
    if (!failures && !batch.empty()) failures += RunVerilator(batch, dir, verilator);
    const auto verilatorDone = std::chrono::steady_clock::now();
    if (failures) {
      std::fprintf(stderr, "%d circuit(s) differ; kept in %s\n", failures, dir.c_str());
      return;
    }
    auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    std::printf("  Icarus Verilog: %d structural, %d literal (%.0f s with the exports)\n", icarus[0], icarus[1],
                seconds(started, icarusDone));
    std::printf("  Verilator (one build): %d structural, %d literal (%.0f s)\n", verilator[0], verilator[1],
                seconds(icarusDone, verilatorDone));
    int status;
    Run("rm -rf " + Quote(dir), &status);
  }
};

// The course set: every circuit of course.txt in FOLDER, traced as long as
// it says with the presses it lists, in Icarus -g2005 and -g2012, and all
// of them in Verilator. Returns how many it holds.
int ProveCourse(Prover& prover, const std::string& folder) {
  std::istringstream manifest(Slurp(folder + "/course.txt"));
  std::string line;
  int circuits = 0;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, press, presses;
    int ticks = 0;
    words >> file >> ticks;
    while (words >> press) presses += " --press " + Quote(press);
    Exported e;
    if (prover.Prove(folder + "/" + file, file, ticks, presses, {"-g2005", "-g2012"}, &e)) prover.batch.push_back(e);
    ++circuits;
  }
  return circuits;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string course;
  for (size_t k = 0; k + 1 < args.size(); ++k)
    if (args[k] == "--course") {
      course = args[k + 1];
      args.erase(args.begin() + static_cast<long>(k), args.begin() + static_cast<long>(k) + 2);
      break;
    }
  if (args.empty()) {
    std::fprintf(stderr, "usage: verilog_differential VTXTOOL [CIRCUITS [SEED [IN_VERILATOR]]] [--course FOLDER]\n");
    return 2;
  }
  int status;
  for (const char* tool : {"iverilog -V", "verilator --version"}) {
    Run(std::string(tool) + " >/dev/null 2>&1; test $? -ne 127", &status);
    if (status != 0) {
      std::fprintf(stderr, "%s is not installed (tools/setup-debian.sh installs it)\n", tool);
      return 2;
    }
  }
  char folder[] = "/tmp/verilog_differentialXXXXXX";
  if (!mkdtemp(folder)) return 2;
  Prover prover;
  prover.vtxtool = args[0];
  prover.dir = folder;
  const auto started = std::chrono::steady_clock::now();
  if (!course.empty()) {
    const int circuits = ProveCourse(prover, course);
    if (circuits == 0) {
      std::fprintf(stderr, "no circuits in %s/course.txt\n", course.c_str());
      return 2;
    }
    std::printf("the course set: %d circuits, in Icarus -g2005 and -g2012 and all in Verilator\n", circuits);
  }

  const int circuits = args.size() > 1 ? std::atoi(args[1].c_str()) : (course.empty() ? 300 : 0);
  const uint32_t seed = args.size() > 2 ? static_cast<uint32_t>(std::strtoul(args[2].c_str(), nullptr, 10)) : 17;
  const int inVerilator = args.size() > 3 ? std::atoi(args[3].c_str()) : circuits / 4;
  Generator generator(seed);
  std::mt19937 pick(seed + 1);
  int pressed = 0, verilated = 0;
  int byProfile[PROFILES] = {};
  for (int k = 0; k < circuits && prover.failures < 5; ++k) {
    const Profile profile = static_cast<Profile>(k % PROFILES);
    const std::vector<Object> objects = generator.Make(profile);
    const std::string vtx = prover.dir + "/C" + std::to_string(k) + ".VTX";
    Write(vtx, generator.File(objects));
    const int ticks = 8 + k % 17;

    // Two in three circuits with buttons get some of them pressed.
    size_t buttons = 0;
    for (const Object& o : objects) buttons += o.type == BUTTON;
    std::string presses;
    if (buttons > 0 && k % 3 != 0) {
      const std::vector<std::string> names =
          HeaderNames(Run(Quote(prover.vtxtool) + " table " + Quote(vtx) + " --format csv 2>/dev/null", &status),
                      buttons);
      for (int p = 1 + static_cast<int>(pick() % 4); p > 0 && names.size() == buttons; --p)
        presses += " --press " + Quote(names[pick() % buttons] + "@" + std::to_string(pick() % (ticks + 1)));
      ++pressed;
    }
    Exported e;
    const std::string what = vtx + " (" + PROFILE_NAMES[static_cast<int>(profile)] + ")";
    if (!prover.Prove(vtx, what, ticks, presses, {k % 2 ? "-g2012" : "-g2005"}, &e)) continue;
    ++byProfile[static_cast<int>(profile)];
    // Spread over the run, so that every profile goes to Verilator too.
    if (static_cast<long>(verilated) * circuits < static_cast<long>(inVerilator) * (k + 1)) {
      prover.batch.push_back(e);
      ++verilated;
    }
  }
  if (circuits > 0) {
    std::printf("%d random circuits (", circuits);
    for (int p = 0; p < PROFILES; ++p) std::printf("%s%d %s", p ? ", " : "", byProfile[p], PROFILE_NAMES[p]);
    std::printf("; %d with buttons pressed), a share of them in Verilator\n", pressed);
  }
  std::printf("equal to vtxtool trace:\n");
  prover.Report(started);
  return prover.failures ? 1 : 0;
}
