// The loaded circuit as a Verilog-2005 module, and the test of whether that
// module means exactly what the program computes.
//
// The program settles gates by repeated passes in row order and handles
// flip-flops in rounds: a clock toggle is round 0, flip-flops clocked by a
// clock capture in round 1, flip-flops clocked by those in round 2, and so
// on. A Verilog simulator settles gates in an order of its own, and its
// rounds are the non-blocking updates. The two agree when nothing depends on
// the order inside a round: no loop through gates, clocks and enables that
// cannot glitch (one source, through NOT and NODE only), and no flip-flop
// data or latch data that changes in the very round its clock or enable
// does. Everything else is refused, with the objects and the reason.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "model/circuit.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {

const char* const TYPE_NAMES[TYPE_COUNT] = {
    "DELETED", "AND",      "OR",    "NOT",      "BUTTON",        "NAND",         "NOR",          "XOR", "LATCH",
    "FLIP_FLOP", "NODE", "CLOCK", "TERMINAL", "NAND_DEMORGAN", "NOR_DEMORGAN", "NOT_DEMORGAN", "LABEL"};

const char* const KEYWORDS[] = {
    "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex", "casez", "cell",
    "cmos", "config", "deassign", "default", "defparam", "design", "disable", "edge", "else", "end", "endcase",
    "endconfig", "endfunction", "endgenerate", "endmodule", "endprimitive", "endspecify", "endtable", "endtask",
    "event", "for", "force", "forever", "fork", "function", "generate", "genvar", "highz0", "highz1", "if",
    "ifnone", "incdir", "include", "initial", "inout", "input", "instance", "integer", "join", "large",
    "liblist", "library", "localparam", "macromodule", "medium", "module", "nand", "negedge", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter", "pmos", "posedge", "primitive",
    "pull0", "pull1", "pulldown", "pullup", "pulsestyle_ondetect", "pulsestyle_onevent", "rcmos", "real",
    "realtime", "reg", "release", "repeat", "rnmos", "rpmos", "rtran", "rtranif0", "rtranif1", "scalared",
    "showcancelled", "signed", "small", "specify", "specparam", "strong0", "strong1", "supply0", "supply1",
    "table", "task", "time", "tran", "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior", "trireg",
    "unsigned", "use", "uwire", "vectored", "wait", "wand", "weak0", "weak1", "while", "wand", "wire", "wor",
    "xnor", "xor"};

// Names the testbench uses for its own things.
const char* const TESTBENCH_NAMES[] = {"dut", "tick", "clocks"};

bool IsGate(int16_t type) {
  switch (type) {
    case AND: case OR: case NOT: case NAND: case NOR: case XOR:
    case NAND_DEMORGAN: case NOR_DEMORGAN: case NOT_DEMORGAN: return true;
    default: return false;
  }
}
bool OneInput(int16_t type) {
  return type == NOT || type == NOT_DEMORGAN || type == NODE || type == TERMINAL;
}
// Rows whose value follows their inputs at once (a latch counts: while
// enabled it is a wire).
bool Follows(int16_t type) { return IsGate(type) || type == NODE || type == TERMINAL || type == LATCH; }
bool PassesClock(int16_t type) { return type == NOT || type == NOT_DEMORGAN || type == NODE; }

const CircuitObject& Row(int i) { return circuit.rows[i]; }

std::vector<int> Inputs(int i) {
  std::vector<int> in;
  const CircuitObject& o = Row(i);
  if (o.inputA >= 0) in.push_back(o.inputA);
  if (!OneInput(o.type) && o.inputB >= 0) in.push_back(o.inputB);
  return in;
}

// What changes together: all clocks toggle at once; each button alone.
constexpr int CLOCKS = -2, NEVER = -1;
struct Moment {
  int stimulus = NEVER;  // CLOCKS, a button's row, or NEVER
  int round = 0;
  bool operator<(const Moment& o) const { return stimulus != o.stimulus ? stimulus < o.stimulus : round < o.round; }
};

// Where a clock or enable comes from, through NOT and NODE only.
struct Root {
  int row = -1;      // the CLOCK, BUTTON or FLIP_FLOP, or the row that stops the walk
  bool ok = true;    // false: a row of another type drives it
};

Root FindRoot(int source) {
  Root root;
  for (int steps = 0; source >= 0 && steps <= circuit.count; ++steps) {
    const int16_t type = Row(source).type;
    if (type == CLOCK || type == BUTTON || type == FLIP_FLOP) {
      root.row = source;
      return root;
    }
    if (!PassesClock(type)) {
      root.row = source;
      root.ok = false;
      return root;
    }
    source = Row(source).inputA;
  }
  return root;  // unconnected at the end: a constant, never an edge
}

class Analysis {
 public:
  Analysis(const CircuitSignals& signals) {
    for (const auto* list : {&signals.buttons, &signals.terminals, &signals.clocks, &signals.memories})
      for (const Signal& s : *list) names[s.row] = s.name;
    moment.assign(static_cast<size_t>(circuit.count), Moment{});
    FindLoops();
    FindClockRounds();
    if (!loops) CheckData();
  }
  std::vector<std::string> problems;

 private:
  std::map<int, std::string> names;
  std::vector<Moment> moment;  // of each CLOCK, BUTTON and FLIP_FLOP
  bool loops = false;
  std::vector<std::map<Moment, int>> support;  // per row: moments it follows, with one source each
  std::vector<bool> supportDone;

  std::string Describe(int i) {
    std::string text = "object " + std::to_string(i) + " (" + TYPE_NAMES[Row(i).type];
    if (auto it = names.find(i); it != names.end()) text += " " + it->second;
    return text + ", line " + std::to_string(i + 2) + ")";
  }

  void FindLoops() {
    // Depth-first search over the rows that follow their inputs; a row met
    // again while still on the path closes a loop.
    const size_t n = static_cast<size_t>(circuit.count);
    std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> path;
    std::set<std::set<int>> reported;
    std::function<void(int)> visit = [&](int i) {
      state[static_cast<size_t>(i)] = 1;
      path.push_back(i);
      for (int s : Inputs(i)) {
        if (!Follows(Row(s).type)) continue;
        if (state[static_cast<size_t>(s)] == 1) {
          auto from = std::find(path.begin(), path.end(), s);
          std::vector<int> ring(from, path.end());
          std::set<int> key(ring.begin(), ring.end());
          if (!reported.insert(key).second) continue;
          // Listed in the direction the signal flows.
          std::string text;
          for (auto it = ring.rbegin(); it != ring.rend(); ++it) text += Describe(*it) + " -> ";
          problems.push_back("a loop through gates, nodes or latches: " + text + "object " + std::to_string(i) +
                             ": what it settles to depends on the order of evaluation");
          loops = true;
        } else if (state[static_cast<size_t>(s)] == 0) {
          visit(s);
        }
      }
      path.pop_back();
      state[static_cast<size_t>(i)] = 2;
    };
    for (int i = 0; i < circuit.count; ++i)
      if (Follows(Row(i).type) && state[static_cast<size_t>(i)] == 0) visit(i);
  }

  // The round in which each flip-flop captures, counted from the stimulus
  // that starts its chain of clocks.
  void FindClockRounds() {
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type == CLOCK) moment[static_cast<size_t>(i)] = {CLOCKS, 0};
      if (Row(i).type == BUTTON) moment[static_cast<size_t>(i)] = {i, 0};
    }
    std::vector<int> clockRoot(static_cast<size_t>(circuit.count), -1);
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type != FLIP_FLOP) continue;
      const Root root = FindRoot(Row(i).inputB);
      if (!root.ok)
        problems.push_back("the clock of " + Describe(i) + " comes from " + Describe(root.row) +
                           ": a clock must be a CLOCK, a BUTTON or another flip-flop's output, directly or through "
                           "NOT and NODE only, or the edge it sees depends on the order of evaluation");
      else
        clockRoot[static_cast<size_t>(i)] = root.row;
    }
    std::set<std::set<int>> reported;
    for (int i = 0; i < circuit.count; ++i) {
      if (Row(i).type != FLIP_FLOP) continue;
      // Follow the chain of clocks back to a CLOCK or BUTTON.
      std::vector<int> chain = {i};
      int at = clockRoot[static_cast<size_t>(i)];
      while (at >= 0 && Row(at).type == FLIP_FLOP && std::find(chain.begin(), chain.end(), at) == chain.end()) {
        chain.push_back(at);
        at = clockRoot[static_cast<size_t>(at)];
      }
      if (at >= 0 && Row(at).type == FLIP_FLOP) {  // came back to the chain: a ring
        auto from = std::find(chain.begin(), chain.end(), at);
        std::vector<int> ring(from, chain.end());
        if (reported.insert(std::set<int>(ring.begin(), ring.end())).second) {
          std::string text;
          for (auto it = ring.rbegin(); it != ring.rend(); ++it) text += Describe(*it) + " -> ";
          problems.push_back("a ring of flip-flops clocking each other: " + text + "object " + std::to_string(ring.back()) +
                             ": which one changes first depends on the order of evaluation");
        }
        continue;
      }
      if (at < 0) continue;  // an unconnected or failed chain: never clocked
      const Moment start = moment[static_cast<size_t>(at)];
      moment[static_cast<size_t>(i)] = {start.stimulus, static_cast<int>(chain.size())};
    }
  }

  // The moments at which row i's value can change, each with a source.
  const std::map<Moment, int>& Support(int i) {
    const size_t k = static_cast<size_t>(i);
    if (supportDone[k]) return support[k];
    supportDone[k] = true;
    const int16_t type = Row(i).type;
    if (type == CLOCK || type == BUTTON || type == FLIP_FLOP) {
      if (moment[k].stimulus != NEVER) support[k][moment[k]] = i;
    } else if (Follows(type)) {
      for (int s : Inputs(i))
        for (const auto& [m, source] : Support(s)) support[k].emplace(m, source);
    }
    return support[k];
  }

  void CheckData() {
    support.assign(static_cast<size_t>(circuit.count), {});
    supportDone.assign(static_cast<size_t>(circuit.count), false);
    for (int i = 0; i < circuit.count; ++i) {
      const int16_t type = Row(i).type;
      if (type == FLIP_FLOP) {
        const Moment m = moment[static_cast<size_t>(i)];
        if (m.stimulus == NEVER || Row(i).inputA < 0) continue;
        const Moment clock = {m.stimulus, m.round - 1};
        auto found = Support(Row(i).inputA).find(clock);
        if (found != Support(Row(i).inputA).end())
          problems.push_back("the data of " + Describe(i) + " depends through gates on " + Describe(found->second) +
                             ", which changes at the same moment as its clock: whether it takes the old or the new "
                             "value depends on the order of evaluation");
      } else if (type == LATCH) {
        if (Row(i).inputB < 0) continue;  // always enabled: a wire
        const Root root = FindRoot(Row(i).inputB);
        if (!root.ok) {
          problems.push_back("the enable of " + Describe(i) + " comes from " + Describe(root.row) +
                             ": like a clock, an enable must be a CLOCK, a BUTTON or a flip-flop's output, directly "
                             "or through NOT and NODE only, or a passing glitch may open it");
          continue;
        }
        if (root.row < 0 || Row(i).inputA < 0) continue;
        const Moment enable = moment[static_cast<size_t>(root.row)];
        if (enable.stimulus == NEVER) continue;
        auto found = Support(Row(i).inputA).find(enable);
        if (found != Support(Row(i).inputA).end())
          problems.push_back("the data of " + Describe(i) + " depends through gates on " + Describe(found->second) +
                             ", which changes at the same moment as its enable: what it holds depends on the order "
                             "of evaluation");
      }
    }
  }
};

// ------------------------------------------------------------------ names

bool IsKeyword(const std::string& word) {
  for (const char* k : KEYWORDS)
    if (word == k) return true;
  return false;
}

class Namer {
 public:
  // A legal identifier from `glyphs`, not yet taken.
  std::string Take(const std::string& glyphs) {
    std::string id;
    for (char c : glyphs) {
      const bool legal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      id += legal ? c : '_';
    }
    if (id.empty()) id = "s";
    if (id[0] >= '0' && id[0] <= '9') id = "s_" + id;
    if (IsKeyword(id)) id += "_";
    std::string unique = id;
    for (int n = 2; taken.count(unique); ++n) unique = id + "_" + std::to_string(n);
    taken.insert(unique);
    return unique;
  }

 private:
  std::set<std::string> taken;
};

std::string VerilogString(const std::string& text) {
  std::string out = "\"";
  char octal[8];
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '%') {
      out += "%%";
    } else if (c < 0x20 || c >= 0x7F) {
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string Bit(bool value) { return value ? "1'b1" : "1'b0"; }

}  // namespace

std::vector<std::string> ExportProblems() {
  return Analysis(FindSignals()).problems;
}

std::string WriteVerilog(const std::string& moduleBase, const std::string& source, bool testbench, uint64_t ticks) {
  const CircuitSignals signals = FindSignals();
  Namer namer;
  const std::string module = namer.Take(moduleBase);
  const std::string bench = testbench ? namer.Take(module + "_tb") : "";
  for (const char* n : TESTBENCH_NAMES) namer.Take(n);

  // Every row's net: signals by their names, the rest by kind and object.
  const size_t n = static_cast<size_t>(circuit.count);
  std::vector<std::string> net(n);
  std::vector<const Signal*> byRow(n, nullptr);
  for (const auto* list : {&signals.buttons, &signals.terminals, &signals.clocks, &signals.memories})
    for (const Signal& s : *list) byRow[static_cast<size_t>(s.row)] = &s;
  for (size_t i = 0; i < n; ++i)
    if (byRow[i]) net[i] = namer.Take(byRow[i]->glyphs);
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    if (byRow[i] || type == LABEL) continue;
    std::string kind = TYPE_NAMES[type];
    kind = kind.substr(0, kind.find('_'));  // NAND_DEMORGAN computes as NAND
    for (char& c : kind) c = static_cast<char>(c - 'A' + 'a');
    net[i] = namer.Take(kind + "_" + std::to_string(i));
  }
  auto in = [&](int16_t source) { return source < 0 ? std::string("1'b1") : net[static_cast<size_t>(source)]; };
  auto truth = [&](size_t i) { return circuit.rows[i].state != FALSE_VALUE; };

  std::string v;
  v += "// " + module + ": made by vtxtool from " + source + ".\n";
  v += "// Buttons and clocks are inputs, terminals outputs; flip-flops take their\n";
  v += "// data on the rising edge of their clock; latches follow their data while\n";
  v += "// enabled. An unconnected input reads as 1. Registers start from the\n";
  v += "// states the program shows once the file is loaded.\n";
  std::vector<std::string> ports;
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    if (type == BUTTON || type == CLOCK) ports.push_back("  input wire " + net[i]);
    if (type == TERMINAL) ports.push_back("  output wire " + net[i]);
  }
  v += "module " + module;
  if (ports.empty()) {
    v += ";\n";
  } else {
    v += " (\n";
    for (size_t k = 0; k < ports.size(); ++k) v += ports[k] + (k + 1 < ports.size() ? ",\n" : "\n");
    v += ");\n";
  }
  // Every net is declared before any statement reads it.
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    if (IsGate(type) || type == NODE) v += "  wire " + net[i] + ";\n";
    if (type == FLIP_FLOP || type == LATCH) v += "  reg " + net[i] + " = " + Bit(truth(i)) + ";\n";
  }
  for (size_t i = 0; i < n; ++i) {
    const CircuitObject& o = circuit.rows[i];
    const bool label = o.type == LABEL;  // its inputs hold text
    const std::string a = label ? "" : in(o.inputA), b = label ? "" : in(o.inputB), id = net[i];
    std::string op;
    switch (o.type) {
      case AND: op = a + " & " + b; break;
      case OR: op = a + " | " + b; break;
      case XOR: op = a + " ^ " + b; break;
      case NAND: case NAND_DEMORGAN: op = "~(" + a + " & " + b + ")"; break;
      case NOR: case NOR_DEMORGAN: op = "~(" + a + " | " + b + ")"; break;
      case NOT: case NOT_DEMORGAN: op = "~" + a; break;
      case NODE: case TERMINAL: op = a; break;
      default: break;
    }
    if (!op.empty()) {
      v += "  assign " + id + " = " + op + ";\n";
    } else if (o.type == FLIP_FLOP) {
      if (o.inputB < 0)
        v += "  // " + id + ": no clock, it keeps its state\n";
      else
        v += "  always @(posedge " + b + ") " + id + " <= " + a + ";\n";
    } else if (o.type == LATCH) {
      if (o.inputB < 0)
        v += "  always @* " + id + " = " + a + ";  // no enable: always open\n";
      else
        v += "  always @* if (" + b + ") " + id + " = " + a + ";\n";
    } else if (label) {
      uint8_t text[6];
      GetLabelText(o, text);
      std::string bytes;
      for (uint8_t c : text) bytes += static_cast<char>(c == 0 ? ' ' : c);
      while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
      v += "  // label \"" + Cp437ToUtf8(bytes) + "\" (object " + std::to_string(i) + ")\n";
    }
  }
  v += "endmodule\n";
  if (!testbench) return v;

  // The testbench: the clocks toggle once per tick, and after each tick the
  // values are printed as vtxtool trace --all --format csv prints them.
  const std::vector<Signal> shown = TraceSignals(signals, true);
  std::vector<size_t> clockBit(n, 0);
  size_t clocks = 0;
  std::string clockStart;
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == CLOCK) clockBit[i] = clocks++;
  for (size_t i = n; i-- > 0;)
    if (circuit.rows[i].type == CLOCK) clockStart += truth(i) ? '1' : '0';
  v += "\n// " + bench + ": runs " + std::to_string(ticks) +
       " ticks (each toggles every clock) and prints what\n// vtxtool trace " + source + " --ticks " +
       std::to_string(ticks) + " --all --format csv prints.\n";
  v += "module " + bench + ";\n";
  if (clocks) v += "  reg [" + std::to_string(clocks - 1) + ":0] clocks = " + std::to_string(clocks) + "'b" + clockStart + ";\n";
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == BUTTON) v += "  reg " + net[i] + " = " + Bit(truth(i)) + ";\n";
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == TERMINAL) v += "  wire " + net[i] + ";\n";
  v += "  reg [63:0] tick;\n";
  std::vector<std::string> connections;
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    if (type == CLOCK) connections.push_back("." + net[i] + "(clocks[" + std::to_string(clockBit[i]) + "])");
    if (type == BUTTON || type == TERMINAL) connections.push_back("." + net[i] + "(" + net[i] + ")");
  }
  v += "  " + module + " dut (";
  for (size_t k = 0; k < connections.size(); ++k) v += (k ? ", " : "") + connections[k];
  v += ");\n";

  std::vector<std::string> header = {"tick"};
  std::string format = "%0d", values = "tick";
  for (const Signal& s : shown) {
    const size_t i = static_cast<size_t>(s.row);
    header.push_back(s.name);
    format += ",%b";
    if (s.kind == SignalKind::CLOCK) values += ", clocks[" + std::to_string(clockBit[i]) + "]";
    else if (s.kind == SignalKind::TERMINAL) values += ", " + net[i];
    else values += ", dut." + net[i];
  }
  std::string headerLine;
  for (size_t k = 0; k < header.size(); ++k) headerLine += (k ? "," : "") + CsvField(header[k]);

  bool memories = false;
  for (size_t i = 0; i < n; ++i) memories |= circuit.rows[i].type == FLIP_FLOP || circuit.rows[i].type == LATCH;
  v += "  initial begin\n";
  if (memories) {
    v += "    // Hold every flip-flop and latch at its start state through time 0,\n";
    v += "    // when each input's first value could pass for a rising edge.\n";
  }
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == FLIP_FLOP || circuit.rows[i].type == LATCH)
      v += "    force dut." + net[i] + " = " + Bit(truth(i)) + ";\n";
  v += "    #1;\n";
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == FLIP_FLOP || circuit.rows[i].type == LATCH) v += "    release dut." + net[i] + ";\n";
  v += "    $display(" + VerilogString(headerLine) + ");\n";
  v += "    for (tick = 0; tick <= 64'd" + std::to_string(ticks) + "; tick = tick + 1) begin\n";
  if (clocks) v += "      if (tick > 0) clocks = ~clocks;\n";
  v += "      #1 $display(\"" + format + "\", " + values + ");\n";
  v += "    end\n";
  v += "    $finish;\n";
  v += "  end\n";
  v += "endmodule\n";
  return v;
}

}  // namespace vtx::tool
