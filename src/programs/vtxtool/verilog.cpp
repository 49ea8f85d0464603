// The loaded circuit as a Verilog-2005 module. Whether that module means
// exactly what the program computes is decided in the model
// (model/evaluation_order.h); here the reasons get the signals' names.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "model/circuit.h"
#include "model/evaluation_order.h"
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
  std::map<int, std::string> names;
  const CircuitSignals signals = FindSignals();
  for (const auto* list : {&signals.buttons, &signals.terminals, &signals.clocks, &signals.memories})
    for (const Signal& s : *list) names[s.row] = s.name;
  return OrderDependence([&](int i) {
    std::string text = "object " + std::to_string(i) + " (" + TYPE_NAMES[circuit.rows[i].type];
    if (auto it = names.find(i); it != names.end()) text += " " + it->second;
    return text + ", line " + std::to_string(i + 2) + ")";
  });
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
