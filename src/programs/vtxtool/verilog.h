// The Verilog export's two styles. verilog.cpp is the entry point: it
// chooses the style, names every net, writes the header, the ports and the
// testbench; each style writes the inside of the module from the loaded
// circuit (its rows, start states and previous states).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::tool {

// Legal, unique identifiers that read like the names they come from.
class Namer {
 public:
  // Every character other than a letter, a digit or _ becomes _, runs of _
  // become one and none stays at either end; a leading digit gets s_ in
  // front, a keyword of Verilog, SystemVerilog or C++ (Verilator compiles
  // to C++) a _ behind; a name already taken gets a number.
  std::string Take(std::string_view wanted);

 private:
  std::set<std::string> taken;
};

// `text` for a // comment: a backslash becomes \\, a control character
// (a newline among them) or a byte that is not UTF-8 \xHH, and */ becomes
// *\/, so nothing in it can end the comment or the line.
std::string CommentText(std::string_view text);

// "FLIP_FLOP", "NAND" ... for the comments.
const char* TypeName(int16_t type);

std::string Bit(bool value);

// The inside of the module (after its ports, before endmodule), in each
// style. `net` names every row but the labels; the module and the testbench
// read buttons and clocks as inputs and terminals, flip-flops and latches by
// those names. `namer` gives the names a style needs for its own things.
std::string StructuralBody(const std::vector<std::string>& net, Namer& namer);
std::string LiteralBody(const std::vector<std::string>& net, Namer& namer);

// The names the literal style and the testbench use for their own things,
// kept from the signals.
extern const char* const RESERVED_NAMES[];
extern const size_t RESERVED_NAME_COUNT;

}  // namespace vtx::tool
