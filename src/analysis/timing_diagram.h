// A timing diagram of a trace, drawn in the program's own four colours and
// with its font, so it looks like it belongs beside a picture of the screen;
// or the same diagram as vector shapes with its words as real text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/signals.h"
#include "analysis/vector_picture.h"

namespace vtx::analysis {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

constexpr int MAX_DIAGRAM_TICKS = 512;          // ticks a picture shows; a longer trace is cut
constexpr int MAX_VECTOR_DIAGRAM_TICKS = 2048;  // ticks the vector diagram and WaveDrom show

struct TraceRecording {
  std::string title;  // code page 437, drawn at the top
  std::vector<Signal> signals;
  std::vector<std::vector<uint8_t>> samples;  // samples[t][s]: signal s after t toggles
  uint64_t totalTicks = 0;                    // toggles run (samples may hold fewer)
  uint64_t keptTicks = MAX_DIAGRAM_TICKS;     // samples are kept up to this tick
};

// A timing diagram in the screen's four colours (colour-table entries 0, 5,
// 10 and 15: background, true, false, paper) and the program's font, of the
// first MAX_DIAGRAM_TICKS ticks at most.
Picture DrawTimingDiagram(const TraceRecording& recording);

// The same diagram as shapes (rows, waves and colours as the picture's) with
// the title, tick numbers and names as text, of the first
// MAX_VECTOR_DIAGRAM_TICKS ticks at most.
VectorPicture TimingDiagramVectors(const TraceRecording& recording);

// The trace as WaveDrom JSON, one line a signal: {"signal": [{"name": "Q0",
// "wave": "01.0"}, ...], "head": {...}}, a wave character a tick ("0" and
// "1", "." for no change), of the first MAX_VECTOR_DIAGRAM_TICKS ticks at
// most.
std::string WaveDromJson(const TraceRecording& recording);

}  // namespace vtx::analysis
