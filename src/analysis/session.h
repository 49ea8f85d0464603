// Loading a circuit file the way the program does at start-up, on a machine
// that has no screen, no input and no sound: vtxtool's way in.
#pragma once
#include <cstddef>
#include <string>

#include "analysis/failure.h"

namespace vtx::analysis {

// A circuit of 500 objects takes about 25 KB; anything much larger is no
// circuit, and an expected table of 16 inputs about 3 MB.
constexpr size_t MAX_CIRCUIT_FILE_BYTES = 1024 * 1024;
constexpr size_t MAX_TABLE_FILE_BYTES = 64 * 1024 * 1024;

// The whole file (any kind of file that can be read: a pipe too), or
// Failure (2) "PATH: cannot read: why", also past MAX_TABLE_FILE_BYTES.
std::string ReadWholeFile(const std::string& path);

struct OpenOptions {
  bool artwork = false;  // load VOLTARIX.BMP (pictures, font, colours)
  bool grid = false;     // the View menu's grid switched on
  bool start = true;     // false: only checked and loaded (enough for its signals' names), not started
};

// Checks the circuit file strictly (CheckCircuitText; Failure 2 with one
// "PATH:LINE: message" line per problem; only a regular file of at most
// MAX_CIRCUIT_FILE_BYTES is read), loads it with LoadCircuit, and
// starts it as the program's main loop does: previous states all true,
// Evaluate, RedrawAll, with the pointer at the start-up position and hidden
// from pictures. The title shows the file's name as typed, as when the
// program is started in the file's folder.
void OpenCircuit(const std::string& path, const OpenOptions& options = {});

}  // namespace vtx::analysis
