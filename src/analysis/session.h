// Loading a circuit file the way the program does at start-up, on a machine
// that has no screen, no input and no sound: vtxtool's way in.
#pragma once
#include <string>

#include "analysis/failure.h"

namespace vtx::analysis {

// The whole file, or Failure (2) "PATH: cannot read: why".
std::string ReadWholeFile(const std::string& path);

struct OpenOptions {
  bool artwork = false;  // load VOLTARIX.BMP (pictures, font, colours)
  bool grid = false;     // the View menu's grid switched on
};

// Checks the circuit file strictly (CheckCircuitText; Failure 2 with one
// "PATH:LINE: message" line per problem), loads it with LoadCircuit, and
// starts it as the program's main loop does: previous states all true,
// Evaluate, RedrawAll, with the pointer at the start-up position and hidden
// from pictures. The title shows the file's name as typed, as when the
// program is started in the file's folder.
void OpenCircuit(const std::string& path, const OpenOptions& options = {});

}  // namespace vtx::analysis
