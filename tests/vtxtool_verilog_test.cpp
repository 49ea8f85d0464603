// The Verilog export's text: which style it chose and why, names no tool
// chokes on, comments nothing can break, a testbench without force, and
// presses. That the modules compute what the program computes is proven by
// simulators in tests/vtxtool/verilog_differential.cpp.
#include <string>
#include <vector>

#include "model/circuit.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

// A label row: its six characters in state, inputA and inputB.
std::string Label(int x, int y, const std::string& text) {
  uint8_t t[6] = {};
  for (size_t i = 0; i < 6 && i < text.size(); ++i) t[i] = static_cast<uint8_t>(text[i]);
  auto pair = [&](int k) { return std::to_string(static_cast<int16_t>(t[k] | t[k + 1] << 8)); };
  return "16\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" + pair(2) + "\t" + pair(4) + "\t" + pair(0);
}

class VerilogText : public ProgramTest {
 protected:
  void Open(const std::string& text) {
    if (scratch.empty()) ScratchDir();
    WriteFileBytes(scratch + "/c.VTX", text);
    tool::OpenCircuit(scratch + "/c.VTX");
  }
};

TEST_F(VerilogText, KeywordsOfEveryToolAreMangledAndTheCommentKeepsTheName) {
  // Buttons labelled with words of SystemVerilog, Icarus, C++ and Verilog,
  // and names with runs of characters Verilog lacks; one terminal each.
  const char* names[] = {"logic", "wone", "int", "class", "new", "bool", "always", "a--b", "-x-", "9z"};
  // Rows 2k and 2k+1: a button and the terminal it drives; the labels last.
  std::string rows, labels;
  for (size_t k = 0; k < std::size(names); ++k) {
    const int y = 20 + 40 * static_cast<int>(k);
    rows += "4\t100\t" + std::to_string(y) + "\t-1\t-1\t0\r\n";
    rows += "12\t300\t" + std::to_string(y) + "\t" + std::to_string(2 * k) + "\t-1\t0\r\n";
    labels += Label(100 - 6 * static_cast<int>(std::string(names[k]).size()) - 8, y + 2, names[k]) + "\r\n";
  }
  Open(std::to_string(3 * std::size(names)) + "\r\n" + rows + labels);
  const std::string v = tool::WriteVerilog("my  circuit__1", "c.VTX", true, 2);
  for (const char* want : {"module my_circuit_1 (", "input wire logic_,  // BUTTON \"logic\", starts at 0",
                           "input wire wone_,", "input wire int_,", "input wire class_,", "input wire new_,",
                           "input wire bool_,", "input wire always_,", "input wire a_b,  // BUTTON \"a--b\"",
                           "input wire x,  // BUTTON \"-x-\"", "input wire s_9z,", "module my_circuit_1_tb;"})
    EXPECT_NE(v.find(want), std::string::npos) << want << "\n" << v;
  EXPECT_EQ(v.find("__"), std::string::npos) << v;
}

TEST_F(VerilogText, NothingInANameCanEndACommentOrALine) {
  Open(Lines({"3", "4\t100\t20\t-1\t-1\t0", "12\t200\t20\t0\t-1\t0", Label(70, 22, "*/x").c_str()}));
  const std::string v = tool::WriteVerilog("c", "a\nb*/c.VTX", true, 1);
  EXPECT_NE(v.find("// Made by vtxtool from a\\x0Ab*\\/c.VTX"), std::string::npos) << v;
  EXPECT_NE(v.find("BUTTON \"*\\/x\""), std::string::npos) << v;
  EXPECT_EQ(v.find("*/"), std::string::npos) << v;
  EXPECT_EQ(v.find("\nb*"), std::string::npos) << v;
}

TEST_F(VerilogText, TheHeaderSaysWhichStyleAndWhy) {
  // Two NANDs holding each other: literal, for the loop.
  Open(Lines({"4", "4\t0\t0\t-1\t-1\t-1", "4\t0\t40\t-1\t-1\t-1", "5\t60\t0\t0\t3\t0", "5\t60\t40\t1\t2\t-1"}));
  std::string v = tool::WriteVerilog("sr", "SR.VTX", true, 3);
  EXPECT_NE(v.find("// Style: literal (the program's own evaluation, replayed pass by pass over the\n"
                   "// objects in their order), because in the structural style a loop through\n"
                   "// gates, nodes or latches: object 3 (NAND, line 5) -> object 2 (NAND, line 4)\n"
                   "// -> object 3: what it settles to depends on the order of evaluation."),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("//   - B1 = 1 (BUTTON \"B1\", starts at 1)"), std::string::npos) << v;
  // The same latch with its rows in the other order is still literal; a
  // ripple counter is structural.
  tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/COUNTER4.VTX");
  v = tool::WriteVerilog("COUNTER4", "COUNTER4.VTX", true, 3);
  EXPECT_NE(v.find("// Style: structural"), std::string::npos) << v;
  EXPECT_NE(v.find("reg CLK1_was = 1'b1;"), std::string::npos) << v;
}

// A user's testbench needs no force: nothing in either style holds a value
// by force, waits #0, or ends with $finish (Verilator would add a line).
TEST_F(VerilogText, NoForceNoZeroDelayNoFinishInEitherStyle) {
  for (const char* example : {"COUNTER4.VTX", "LATCH.VTX", "SHIFT4.VTX"}) {
    tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + example);
    const std::string v = tool::WriteVerilog("m", example, true, 4);
    for (const char* word : {"force", "release", "#0", "$finish;", "$finish("}) EXPECT_EQ(v.find(word), std::string::npos) << word;
  }
  Open(Lines({"3", "11\t0\t0\t-1\t-1\t0", "1\t40\t0\t0\t2\t0", "9\t80\t0\t-1\t1\t0"}));
  const std::string v = tool::WriteVerilog("gated", "g.VTX", true, 4);
  ASSERT_NE(v.find("// Style: literal"), std::string::npos);
  for (const char* word : {"force", "release", "#0", "$finish;", "$finish("}) EXPECT_EQ(v.find(word), std::string::npos) << word;
}

TEST_F(VerilogText, TheTestbenchPressesButtonsAsTraceDoes) {
  tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/LATCH.VTX");
  const std::vector<tool::Signal> buttons = tool::FindSignals().buttons;
  std::vector<tool::ButtonPress> presses = tool::ParsePresses("E@3,0", buttons, 5);
  for (const tool::ButtonPress& p : tool::ParsePresses("d@3", buttons, 5)) presses.push_back(p);
  const std::string v = tool::WriteVerilog("LATCH", "LATCH.VTX", true, 5, presses);
  // At one tick, in the order the buttons were placed (D before E), each a
  // moment of its own.
  EXPECT_NE(v.find("        64'd0: begin #1 E = ~E; end\n        64'd3: begin #1 D = ~D; #1 E = ~E; end\n"),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("--press E@3 --press E@0 --press D@3"), std::string::npos) << v;
}

}  // namespace
}  // namespace vtx::test
