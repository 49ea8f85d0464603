// The literal style: the program's own evaluation, replayed. One process
// settles the whole circuit after every change of an input, exactly as the
// program's Evaluate does: passes over the objects in their order, in
// place, then the flip-flops' round, as often and as far as the program
// goes. What a circuit settles to can then depend on the order of the
// objects (a latch of two NANDs, a clock through a gate) and still be the
// program's answer, in any simulator.
#include <string>

#include "model/circuit.h"
#include "verilog.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {

std::string State(size_t row) { return "v[" + std::to_string(row) + "]"; }

// The rows' states (or previous states) as a Verilog number, row 0 last.
std::string Bits(bool previous) {
  const size_t n = static_cast<size_t>(circuit.count);
  std::string bits = std::to_string(n) + "'b";
  for (size_t i = n; i-- > 0;) {
    const Truth t = previous ? circuit.previousState[i] : circuit.rows[i].state;
    bits += circuit.rows[i].type == LABEL ? '0' : t != FALSE_VALUE ? '1' : '0';
  }
  return bits;
}

// One row's statement in a pass, or "" for a row a pass leaves alone.
std::string PassStatement(size_t i) {
  const CircuitObject& o = circuit.rows[i];
  auto in = [](int16_t source) { return source < 0 ? std::string("1'b1") : State(static_cast<size_t>(source)); };
  const std::string a = in(o.inputA), b = in(o.inputB), out = State(i);
  switch (o.type) {
    case AND: return out + " = " + a + " & " + b + ";";
    case OR: return out + " = " + a + " | " + b + ";";
    case XOR: return out + " = " + a + " ^ " + b + ";";
    case NAND: case NAND_DEMORGAN: return out + " = ~(" + a + " & " + b + ");";
    case NOR: case NOR_DEMORGAN: return out + " = ~(" + a + " | " + b + ");";
    case NOT: case NOT_DEMORGAN: return out + " = ~" + a + ";";
    case NODE: case TERMINAL: return out + " = " + a + ";";
    case LATCH: return o.inputB < 0 ? out + " = " + a + ";" : "if (" + b + ") " + out + " = " + a + ";";
    default: return "";  // flip-flops, buttons and clocks keep their state; labels hold text
  }
}

}  // namespace

std::string LiteralBody(const std::vector<std::string>& net, Namer&) {
  const size_t n = static_cast<size_t>(circuit.count);
  const size_t passes = n % 2 == 0 ? n : n + 1;  // an even number, as the program makes them
  const std::string width = "[" + std::to_string(n - 1) + ":0]";
  std::string v;
  v += "  // v[k] is the state of object k (line k + 2 of the file), p[k] its state\n";
  v += "  // before the last change; they start as the program starts.\n";
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    v += "  //   " + State(i) + "  " + TypeName(type) + (net[i].empty() ? "" : " " + net[i]) + "\n";
  }
  v += "  reg " + width + " v = " + Bits(false) + ";\n";
  v += "  reg " + width + " p = " + Bits(true) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    const int16_t type = circuit.rows[i].type;
    if (type == TERMINAL) v += "  assign " + net[i] + " = " + State(i) + ";\n";
    if (type == FLIP_FLOP || type == LATCH) v += "  wire " + net[i] + " = " + State(i) + ";\n";
  }

  v += "\n  // One pass over the objects in their order, in place: each sees the new\n";
  v += "  // states of those before it.\n";
  v += "  task one_pass;\n";
  v += "    begin\n";
  for (size_t i = 0; i < n; ++i)
    if (const std::string s = PassStatement(i); !s.empty()) v += "      " + s + "\n";
  v += "    end\n";
  v += "  endtask\n";

  v += "\n  // The program's Evaluate: at most " + std::to_string(n) + " rounds of " + std::to_string(passes) +
       " passes, each round ending\n";
  v += "  // with the flip-flops that see a rising clock taking their data (all\n";
  v += "  // against the same states), until no flip-flop takes any; then one more\n";
  v += "  // pass. A pass that changes nothing, or states that come round again,\n";
  v += "  // end the passes early with the states the remaining ones would give.\n";
  v += "  task settle;\n";
  v += "    integer rounds, done, mark;\n";
  v += "    reg " + width + " last, seen, taken;\n";
  v += "    reg captured;\n";
  v += "    begin\n";
  v += "      captured = 1'b1;\n";
  v += "      for (rounds = 0; rounds < " + std::to_string(n) + " && captured; rounds = rounds + 1) begin\n";
  v += "        done = 0;\n";
  v += "        mark = 0;\n";
  v += "        while (done < " + std::to_string(passes) + ") begin\n";
  v += "          last = v;\n";
  v += "          one_pass;\n";
  v += "          done = done + 1;\n";
  v += "          if (v == last) done = " + std::to_string(passes) + ";\n";
  v += "          else if ((done & (done - 1)) == 0) begin mark = done; seen = v; end\n";
  v += "          else if (mark != 0 && v == seen) done = " + std::to_string(passes) + " - (" +
       std::to_string(passes) + " - done) % (done - mark);\n";
  v += "        end\n";
  v += "        taken = v;\n";
  v += "        captured = 1'b0;\n";
  for (size_t i = 0; i < n; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != FLIP_FLOP || o.inputB < 0) continue;
    const std::string clock = std::to_string(o.inputB);
    const std::string data = o.inputA < 0 ? "1'b1" : State(static_cast<size_t>(o.inputA));
    v += "        if (!p[" + clock + "] && v[" + clock + "]) begin taken[" + std::to_string(i) + "] = " + data +
         "; captured = 1'b1; end\n";
  }
  v += "        p = v;\n";
  v += "        v = taken;\n";
  v += "      end\n";
  v += "      one_pass;\n";
  v += "    end\n";
  v += "  endtask\n";

  std::vector<size_t> buttons, clocks;
  for (size_t i = 0; i < n; ++i) {
    if (circuit.rows[i].type == BUTTON) buttons.push_back(i);
    if (circuit.rows[i].type == CLOCK) clocks.push_back(i);
  }
  if (buttons.empty() && clocks.empty()) return v;  // nothing ever changes it

  v += "\n  // Every change of an input wakes the settling once every input of that\n";
  v += "  // moment has its new value (the nonblocking toggle comes after them).\n";
  v += "  reg wake = 1'b0;\n";
  v += "  always @(";
  std::string sensitivity;
  for (size_t i = 0; i < n; ++i)
    if (circuit.rows[i].type == BUTTON || circuit.rows[i].type == CLOCK)
      sensitivity += (sensitivity.empty() ? "" : " or ") + std::string("posedge ") + net[i] + " or negedge " + net[i];
  v += sensitivity + ") wake <= wake !== 1'b1;\n";
  v += "  // A button that differs from its state is clicked, one at a time in the\n";
  v += "  // objects' order; then the clocks that differ toggle together. Each\n";
  v += "  // keeps the states before it as the previous states, then settles.\n";
  v += "  always @(posedge wake or negedge wake) begin\n";
  for (size_t i : buttons)
    v += "    if (" + net[i] + " === ~" + State(i) + ") begin p = v; " + State(i) + " = " + net[i] + "; settle; end\n";
  if (!clocks.empty()) {
    std::string any;
    for (size_t i : clocks) any += (any.empty() ? "" : " || ") + net[i] + " === ~" + State(i);
    v += "    if (" + any + ") begin\n";
    v += "      p = v;\n";
    for (size_t i : clocks) v += "      if (" + net[i] + " === ~" + State(i) + ") " + State(i) + " = " + net[i] + ";\n";
    v += "      settle;\n";
    v += "    end\n";
  }
  v += "  end\n";
  return v;
}

}  // namespace vtx::tool
