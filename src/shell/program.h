// The program's state as a whole.
#pragma once

namespace vtx {

// Puts every piece of program state back to its start value, so that tests
// can run one program after another in one process.
void ResetProgramState();

}  // namespace vtx
