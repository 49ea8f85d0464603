// Which objects are a circuit's inputs and outputs, and the names the user
// gave them by the labels written beside them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::analysis {

enum class SignalKind { BUTTON, TERMINAL, CLOCK, FLIP_FLOP, LATCH };

struct Signal {
  int row = -1;
  SignalKind kind = SignalKind::BUTTON;
  std::string name;    // UTF-8, for tables and matching
  std::string glyphs;  // the same name in code page 437, for the program's font
};

struct CircuitSignals {
  std::vector<Signal> buttons, terminals, clocks, memories;  // each in row order
};

// The signals of the loaded circuit with their names: BUTTONs and CLOCKs by
// the nearest LABEL to their left, TERMINALs, FLIP_FLOPs and LATCHes by the
// nearest to their right, each label naming one object at most; without one,
// B1, T1, CLK1, FF1, L1 ... by position among their kind.
CircuitSignals FindSignals();

// Code page 437 text (a label's bytes) as UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// Names compare without regard to ASCII case and surrounding blanks.
bool SameName(std::string_view a, std::string_view b);
// Characters (not bytes) of a UTF-8 text, for aligning columns.
size_t DisplayWidth(std::string_view utf8);

}  // namespace vtx::analysis
