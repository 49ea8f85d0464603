// The structural style: gates as continuous assignments, flip-flops and
// latches as registers, readable as any hand-written module. It is exact only
// where no result depends on the order in which the gates settle.
#include <map>
#include <string>

#include "model/circuit.h"
#include "model/evaluation_order.h"
#include "verilog.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {

// Writes the circuit's Verilog body as structure: gates, nodes and terminals become continuous
// assignments, latches level-sensitive always blocks, and flip-flops registers set by one process
// per clock net. StructuralBody first groups the clocked flip-flops by clock row, then declares
// the nets, then walks the rows in order. At the first flip-flop of each group it calls
// ClockProcess, which writes the updates for the whole group. StartsTrue gives each register, and
// each clock's remembered value, the circuit's present state as its start value.
bool StartsTrue(size_t row) { return circuit.rows[row].state != FALSE_VALUE; }

// The flip-flops clocked by one net, written where the first of them stands.
std::string ClockProcess(const std::string& clock, bool clockStart, const std::vector<size_t>& flipFlops,
                         const std::vector<std::string>& net, Namer& namer) {
  // The clock's remembered value, under a name the namer derives from the clock's net name.
  const std::string was = namer.Take(clock + "_was");
  std::string v;
  v += "  reg " + was + " = " + Bit(clockStart) + ";\n";
  v += "  always @(posedge " + clock + " or negedge " + clock + ") begin\n";
  // With ===, an x or z clock or remembered value fails the test, so no data is taken.
  v += "    if (" + clock + " === 1'b1 && " + was + " === 1'b0) begin\n";
  for (size_t f : flipFlops) {
    const int16_t data = circuit.rows[f].inputA;
    // Nonblocking, so every flip-flop of this clock takes the value it saw before the edge: in a
    // chain A→B, B takes A's old state. Unconnected data reads as 1.
    v += "      " + net[f] + " <= " + (data < 0 ? std::string("1'b1") : net[static_cast<size_t>(data)]) + ";\n";
  }
  v += "    end\n";
  // Blocking and after the test, so the next edge compares against this value.
  v += "    " + was + " = " + clock + ";\n";
  v += "  end\n";
  return v;
}

}  // namespace

std::string StructuralBody(const std::vector<std::string>& net, Namer& namer) {
  const size_t n = static_cast<size_t>(circuit.count);
  auto in = [&](int16_t source) { return source < 0 ? std::string("1'b1") : net[static_cast<size_t>(source)]; };

  // The flip-flops of each clock net, in the order of the first of each.
  std::map<int16_t, std::vector<size_t>> clocked;
  // Rows are pushed in ascending order, so each group's front is its lowest row.
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == FLIP_FLOP && circuit.rows[i].inputB >= 0) clocked[circuit.rows[i].inputB].push_back(i);

  std::string v;
  // Every net is declared before any statement reads it.
  bool latches = false;
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    // Gates and nodes get wires, driven by the assigns below. Flip-flops and latches get regs that
    // start from their present state.
    if (IsGate(type) || type == NODE) v += "  wire " + net[i] + ";\n";
    if (type == FLIP_FLOP || type == LATCH) v += "  reg " + net[i] + " = " + Bit(StartsTrue(i)) + ";\n";
    latches |= type == LATCH;
  }
  if (latches) v += "  /* verilator lint_off LATCH */  // the latches are meant\n";
  if (!clocked.empty()) {
    v += "  // A flip-flop takes its data on a rising edge of its clock, counted from\n";
    v += "  // the clock's start value (NAME_was): a simulator giving a net its first\n";
    v += "  // value at time 0 makes no edge.\n";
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
      if (o.inputB < 0) {
        v += "  // no clock for " + id + ": it keeps its state\n";
        continue;
      }
      const std::vector<size_t>& group = clocked[o.inputB];
      // b is the clock's net name here. The group is written only once, at its first row.
      if (group.front() == i) v += ClockProcess(b, StartsTrue(static_cast<size_t>(o.inputB)), group, net, namer);
    } else if (o.type == LATCH) {
      if (o.inputB < 0)
        v += "  always @* " + id + " = " + a + ";  // no enable: always open\n";
      else
        v += "  always @* if (" + b + ") " + id + " = " + a + ";\n";
    } else if (label) {
      // Six bytes, with zeros as spaces; trailing spaces are dropped before the text leaves code
      // page 437.
      uint8_t text[6];
      GetLabelText(o, text);
      std::string bytes;
      for (uint8_t c : text) bytes += static_cast<char>(c == 0 ? ' ' : c);
      while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
      v += "  // label \"" + CommentText(Cp437ToUtf8(bytes)) + "\" (object " + std::to_string(i) + ")\n";
    }
  }
  // Closes the lint exception opened before the declarations.
  if (latches) v += "  /* verilator lint_on LATCH */\n";
  return v;
}

}  // namespace vtx::tool
