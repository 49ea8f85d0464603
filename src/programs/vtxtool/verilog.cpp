// The loaded circuit as a Verilog module, in the style that computes what
// the program computes: structural where the order of evaluation does not
// matter (model/evaluation_order.h decides), literal where it does. Here are
// the names, the header, the ports and the testbench of both.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "model/circuit.h"
#include "model/evaluation_order.h"
#include "verilog.h"
#include "vtxtool.h"

namespace vtx::tool {

// WriteVerilog takes these from the Namer before any net is named, so a signal called "tick" gets
// "tick_2" and cannot clash with the testbench's own variable.
const char* const RESERVED_NAMES[] = {"dut", "tick", "clocks", "v", "p", "wake", "one_pass", "settle"};
// The count comes from the array's size, so adding a name needs no other change.
const size_t RESERVED_NAME_COUNT = sizeof RESERVED_NAMES / sizeof RESERVED_NAMES[0];

namespace {

// Indexed by a row's type value, so the order of these names must follow the numbering of the
// types.
const char* const TYPE_NAMES[TYPE_COUNT] = {
    "DELETED", "AND",      "OR",    "NOT",      "BUTTON",        "NAND",         "NOR",          "XOR", "LATCH",
    "FLIP_FLOP", "NODE", "CLOCK", "TERMINAL", "NAND_DEMORGAN", "NOR_DEMORGAN", "NOT_DEMORGAN", "LABEL"};

// The words no identifier may be: Verilog-2005's, SystemVerilog-2017's (both
// simulators read SystemVerilog), Icarus Verilog's own and C++20's
// (Verilator writes C++).
const char* const KEYWORDS[] = {
    // Verilog-2005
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
    "unsigned", "use", "uwire", "vectored", "wait", "wand", "weak0", "weak1", "while", "wire", "wor", "xnor",
    "xor",
    // Icarus Verilog's own
    "wone", "wreal",
    // SystemVerilog-2017
    "accept_on", "alias", "always_comb", "always_ff", "always_latch", "assert", "assume", "before", "bind", "bins",
    "binsof", "bit", "break", "byte", "chandle", "checker", "class", "clocking", "const", "constraint", "context",
    "continue", "cover", "covergroup", "coverpoint", "cross", "dist", "do", "endchecker", "endclass",
    "endclocking", "endgroup", "endinterface", "endpackage", "endprogram", "endproperty", "endsequence", "enum",
    "eventually", "expect", "export", "extends", "extern", "final", "first_match", "foreach", "forkjoin", "global",
    "iff", "ignore_bins", "illegal_bins", "implements", "implies", "import", "inside", "int", "interconnect",
    "interface", "intersect", "join_any", "join_none", "let", "local", "logic", "longint", "matches", "modport",
    "nettype", "new", "nexttime", "null", "package", "packed", "priority", "program", "property", "protected",
    "pure", "rand", "randc", "randcase", "randsequence", "ref", "reject_on", "restrict", "return", "s_always",
    "s_eventually", "s_nexttime", "s_until", "s_until_with", "sequence", "shortint", "shortreal", "soft", "solve",
    "static", "string", "strong", "struct", "super", "sync_accept_on", "sync_reject_on", "tagged", "this",
    "throughout", "timeprecision", "timeunit", "type", "typedef", "union", "unique", "unique0", "until",
    "until_with", "untyped", "var", "virtual", "void", "wait_order", "weak", "wildcard", "with", "within",
    // C++20
    "alignas", "alignof", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "catch", "char", "char8_t",
    "char16_t", "char32_t", "co_await", "co_return", "co_yield", "compl", "concept", "consteval", "constexpr",
    "constinit", "const_cast", "decltype", "delete", "double", "dynamic_cast", "explicit", "false", "float",
    "friend", "goto", "inline", "long", "mutable", "namespace", "noexcept", "not_eq", "nullptr", "operator",
    "or_eq", "private", "public", "register", "reinterpret_cast", "requires", "short", "sizeof", "static_assert",
    "static_cast", "switch", "template", "thread_local", "throw", "true", "try", "typeid", "typename", "using",
    "volatile", "wchar_t", "xor_eq",
    // names the C and C++ libraries define as macros
    "NULL", "EOF", "errno", "stdin", "stdout", "stderr"};

// A linear scan with an exact, case-sensitive match: "Module" is not a keyword, but "module" is.
bool IsKeyword(std::string_view word) {
  for (const char* k : KEYWORDS)
    if (word == k) return true;
  return false;
}

// The result is used as a $display format string, so besides escaping quotes and backslashes each
// % is doubled to print as itself. Control characters and bytes from 0x7F up become three octal
// digits; a newline, for example, becomes \012. Eight bytes hold the longest such escape, "\377",
// with its terminator.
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

// Comment lines of at most about 76 characters, each starting with "// ".
std::string CommentBlock(const std::string& text, const std::string& indent = "") {
  std::string out, line;
  size_t start = 0;
  // Words are cut at single spaces, so two spaces in a row give an empty word and a doubled space
  // in the output.
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // Verilator reads a comment that starts with its name as an order to
    // it: no line starts with such a word.
    std::string lower = word.substr(0, 9);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A line is flushed when the next word would take it past 76 characters. For example, 70
    // characters plus a space and an 8-character word make 79. A word whose first nine letters
    // spell "verilator" in any case is appended anyway, even past 76, so it never opens a line. A
    // single word longer than 76 gets a line of its own.
    if (!line.empty() && line.size() + 1 + word.size() > 76 && lower != "verilator") {
      out += indent + "// " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) out += indent + "// " + line + "\n";
  return out;
}

// Buttons and clocks are the only objects that become input ports.
bool IsInput(int16_t type) { return type == BUTTON || type == CLOCK; }

std::string Describe(int row, const std::map<int, std::string>& names) {
  std::string text = "object " + std::to_string(row) + " (" + TYPE_NAMES[circuit.rows[row].type];
  if (auto it = names.find(row); it != names.end()) text += " " + it->second;
  return text + ", line " + std::to_string(row + 2) + ")";
}

}  // namespace

// ------------------------------------------------------------------ shared

const char* TypeName(int16_t type) { return type >= 0 && type < TYPE_COUNT ? TYPE_NAMES[type] : "?"; }

// A one-bit Verilog constant, "1'b1" or "1'b0".
std::string Bit(bool value) { return value ? "1'b1" : "1'b0"; }

std::string Namer::Take(std::string_view wanted) {
  std::string id;
  for (char c : wanted) {
    // An underscore is not counted as legal here, so it is handled like any other separator.
    // Leading underscores vanish and runs collapse into one.
    const bool legal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (legal) id += c;
    else if (!id.empty() && id.back() != '_') id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  if (id.empty()) id = "s";
  // For example, "3-in AND!" becomes "3_in_AND_", then "3_in_AND" once the trailing _ is dropped,
  // then "s_3_in_AND".
  if (id[0] >= '0' && id[0] <= '9') id = "s_" + id;
  if (IsKeyword(id)) id += "_";
  std::string unique = id;
  // Numbers start at 2: a second "x" becomes "x_2", a third "x_3". A name already ending in _,
  // such as "and_", becomes "and_2" without a doubled underscore.
  for (int n = 2; taken.count(unique); ++n) unique = id + (id.back() == '_' ? "" : "_") + std::to_string(n);
  taken.insert(unique);
  return unique;
}

std::string CommentText(std::string_view text) {
  std::string out = OneLine(text);
  for (size_t at = out.find("*/"); at != std::string::npos; at = out.find("*/", at + 3)) out.replace(at, 2, "*\\/");
  return out;
}

// ------------------------------------------------------------------ entry

std::vector<std::string> StructuralProblems() {
  // Maps signal rows to their names so that each problem OrderDependence reports names the objects
  // it involves.
  std::map<int, std::string> names;
  const CircuitSignals signals = FindSignals();
  for (const auto* list : {&signals.buttons, &signals.terminals, &signals.clocks, &signals.memories})
    for (const Signal& s : *list) names[s.row] = s.name;
  return OrderDependence([&](int i) { return Describe(i, names); });
}

std::string WriteVerilog(const std::string& moduleBase, const std::string& source, bool testbench, uint64_t ticks,
                         const std::vector<ButtonPress>& presses) {
  const CircuitSignals signals = FindSignals();
  const std::vector<std::string> problems = StructuralProblems();
  // Any order dependence at all selects the literal style; only a circuit with none is written
  // structurally.
  const bool literal = !problems.empty();
  Namer namer;
  // The module is named before anything else so that it keeps the base name. The testbench comes
  // next, then the reserved names, then every net.
  const std::string module = namer.Take(moduleBase);
  const std::string bench = testbench ? namer.Take(module + "_tb") : "";
  for (size_t k = 0; k < RESERVED_NAME_COUNT; ++k) namer.Take(RESERVED_NAMES[k]);

  // Every row's net: signals by their names, the rest by kind and object.
  const size_t n = static_cast<size_t>(circuit.count);
  std::vector<std::string> net(n);
  std::vector<const Signal*> byRow(n, nullptr);
  for (const auto* list : {&signals.buttons, &signals.terminals, &signals.clocks, &signals.memories})
    for (const Signal& s : *list) byRow[static_cast<size_t>(s.row)] = &s;
  // Signals are named before the other objects, so a signal keeps its own spelling and an unnamed
  // gate yields when they collide.
  for (size_t i = 0; i < n; ++i)
    if (byRow[i]) net[i] = namer.Take(byRow[i]->glyphs);
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    // Labels get no net; their entries in `net` stay empty.
    if (byRow[i] || type == LABEL) continue;
    std::string kind = TYPE_NAMES[type];
    // The kind is cut at its first underscore. FLIP_FLOP in row 7 is therefore named "flip_7".
    kind = kind.substr(0, kind.find('_'));  // NAND_DEMORGAN computes as NAND
    // Safe to lower-case this way because the type names, once cut, hold only capital letters.
    for (char& c : kind) c = static_cast<char>(c - 'A' + 'a');
    net[i] = namer.Take(kind + "_" + std::to_string(i));
  }
  // Any state other than FALSE_VALUE counts as 1.
  auto truth = [&](size_t i) { return circuit.rows[i].state != FALSE_VALUE; };
  // A port's comment: what it is, the name as the tables write it when the
  // identifier had to differ, and the value it starts from.
  auto portComment = [&](size_t i) {
    std::string text = TypeName(circuit.rows[i].type);
    if (byRow[i]) text += " \"" + byRow[i]->name + "\"";
    if (IsInput(circuit.rows[i].type)) text += std::string(", starts at ") + (truth(i) ? "1" : "0");
    return CommentText(text);
  };

  std::string v = CommentBlock("Made by vtxtool from " + CommentText(source) + ": the module " + module + ".");
  if (literal)
    v += CommentBlock("Style: literal (the program's own evaluation, replayed pass by pass over the objects in "
                      "their order), because in the structural style " +
                      CommentText(problems[0]) +
                      (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "") + ".");
  else
    v += CommentBlock("Style: structural (gates as continuous assignments, flip-flops and latches as registers), "
                      "which is exact here because no result depends on the order in which the gates settle.");
  v += CommentBlock("Buttons and clocks are inputs, terminals outputs; an unconnected input reads as 1. The module "
                    "starts as the program starts with the file loaded: every flip-flop, latch and clock in the "
                    "state the program shows then. Drive each input at that value from time 0 on; from then on a "
                    "change of a button is a click, a change of the clocks a tick:");
  // Lists the value each input must start at, in row order.
  for (size_t i = 0; i < n; ++i)
    if (IsInput(circuit.rows[i].type))
      v += "//   - " + net[i] + " = " + (truth(i) ? "1" : "0") + " (" + portComment(i) + ")\n";

  std::vector<std::string> ports;
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    // The '|' marks where a comma may go. It comes before the trailing comment, and no net name
    // contains one because Namer yields only letters, digits and _.
    if (IsInput(type)) ports.push_back("  input wire " + net[i] + "|  // " + portComment(i));
    if (type == TERMINAL) ports.push_back("  output wire " + net[i] + "|  // " + portComment(i));
  }
  v += "module " + module;
  // A circuit with neither inputs nor terminals gets a module with no port list.
  if (ports.empty()) {
    v += ";\n";
  } else {
    v += " (\n";
    for (size_t k = 0; k < ports.size(); ++k) {
      std::string port = ports[k];
      // Every port but the last gets its comma, e.g. "input wire a,  // ...", and the last loses
      // the mark.
      port.replace(port.find('|'), 1, k + 1 < ports.size() ? "," : "");
      v += port + "\n";
    }
    v += ");\n";
  }
  v += literal ? LiteralBody(net, namer) : StructuralBody(net, namer);
  v += "endmodule\n";
  if (!testbench) return v;

  // The testbench: the presses of each tick (each given a moment of its
  // own to settle), then the clocks toggle, and after each tick the values
  // are printed as vtxtool trace --all --format csv prints them.
  const std::vector<Signal> shown = TraceSignals(signals, true);
  // Clocks are numbered in row order. clockStart is built from the last row down because a Verilog
  // binary constant lists the highest bit first. For example, clock rows with states 1, 0, 0 give
  // bits 0, 1, 2 and the constant 3'b001, so clocks[0] starts at 1.
  std::vector<size_t> clockBit(n, 0);
  size_t clocks = 0;
  std::string clockStart;
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == CLOCK) clockBit[i] = clocks++;
  for (size_t i = n; i-- > 0;)
    if (circuit.rows[i].type == CLOCK) clockStart += truth(i) ? '1' : '0';
  std::string pressOptions;
  // Rebuilds the --press options of the matching trace command for the comment below, naming each
  // button by its table name.
  for (size_t k = 0; k < presses.size(); ++k) {
    pressOptions += " --press " + byRow[static_cast<size_t>(presses[k].row)]->name + "@" +
                    std::to_string(presses[k].tick);
  }
  v += "\n" + CommentBlock("The testbench " + bench + " starts every input at its value in the file, runs " + std::to_string(ticks) +
                           " ticks (each toggles every clock) and prints what vtxtool trace " + CommentText(source) +
                           " --ticks " + std::to_string(ticks) + CommentText(pressOptions) +
                           " --all --format csv prints.");
  v += "module " + bench + ";\n";
  // All clocks share one vector, for example "reg [2:0] clocks = 3'b001;", so a single inversion
  // toggles every clock at once.
  if (clocks)
    v += "  reg [" + std::to_string(clocks - 1) + ":0] clocks = " + std::to_string(clocks) + "'b" + clockStart + ";\n";
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == BUTTON) v += "  reg " + net[i] + " = " + Bit(truth(i)) + ";\n";
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == TERMINAL) v += "  wire " + net[i] + ";\n";
  // 64 bits hold any uint64_t tick count.
  v += "  reg [63:0] tick;\n";
  std::vector<std::string> connections;
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    // Each clock port is wired to its own bit of the shared vector.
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
    // Clocks are read from the testbench's vector and terminals from its wires. Every other shown
    // signal, such as a flip-flop, is read inside the instance as dut.<net>.
    if (s.kind == SignalKind::CLOCK) values += ", clocks[" + std::to_string(clockBit[i]) + "]";
    else if (s.kind == SignalKind::TERMINAL) values += ", " + net[i];
    else values += ", dut." + net[i];
  }
  std::string headerLine;
  // The header is built as CSV fields here, and VerilogString later doubles any % so $display
  // prints it literally.
  for (size_t k = 0; k < header.size(); ++k) headerLine += (k ? "," : "") + CsvField(header[k]);

  // The presses by tick, in the order they are clicked.
  std::vector<ButtonPress> ordered = presses;
  // Sorted by tick, then by row. The sort is stable, so presses with equal tick and row keep their
  // given order. Two presses of one button in the same tick toggle it twice.
  std::stable_sort(ordered.begin(), ordered.end(), [](const ButtonPress& a, const ButtonPress& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.row < b.row;
  });
  v += "  initial begin\n";
  v += "    #1;  // time 0 is the start as loaded\n";
  v += "    $display(" + VerilogString(headerLine) + ");\n";
  // The loop runs ticks + 1 times: tick 0 is the loaded state, so ticks = 3 prints rows 0 to 3
  // after the header.
  v += "    for (tick = 0; tick <= 64'd" + std::to_string(ticks) + "; tick = tick + 1) begin\n";
  if (!ordered.empty()) {
    v += "      case (tick)\n";
    for (size_t k = 0; k < ordered.size();) {
      const uint64_t t = ordered[k].tick;
      // Every press in this tick waits #1 before its toggle, giving each click its own moment to
      // settle before the next.
      v += "        64'd" + std::to_string(t) + ": begin";
      for (; k < ordered.size() && ordered[k].tick == t; ++k) {
        const std::string& b = net[static_cast<size_t>(ordered[k].row)];
        v += " #1 " + b + " = ~" + b + ";";
      }
      v += " end\n";
    }
    // Ticks without presses fall through to an empty branch.
    v += "        default: ;\n";
    v += "      endcase\n";
  }
  // Tick 0 only prints. Every later tick toggles all clocks once, after that tick's presses.
  if (clocks) v += "      if (tick > 0) #1 clocks = ~clocks;\n";
  // The #1 lets the last change settle before the row is printed.
  v += "      #1 $display(\"" + format + "\", " + values + ");\n";
  v += "    end\n";
  v += "    // No $finish: the run ends when nothing is left to happen, and so\n";
  v += "    // no simulator adds a line of its own.\n";
  v += "  end\n";
  v += "endmodule\n";
  return v;
}

}  // namespace vtx::tool
