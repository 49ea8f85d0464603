// The Help and About windows: drawn in one piece, closed by any key (which is
// then dropped) or any button.
#pragma once

namespace vtx {

void ShowHelp();
void ShowAbout();

}  // namespace vtx
