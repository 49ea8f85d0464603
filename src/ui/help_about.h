// The Help and About windows: drawn in one piece, closed by any key (which is
// then dropped) or any button.
#pragma once
#include <cstdint>

namespace vtx {

void ShowHelp();
void ShowAbout();

// The windows' texts (bit-7-terminated, lines joined by CR LF): the Help
// columns 0 (left) and 1 (right), and the About text.
const uint8_t* HelpText(int column);
const uint8_t* AboutText();

}  // namespace vtx
