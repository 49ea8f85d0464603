// A timing diagram of a trace, drawn in the program's own four colours and
// with its font, so it looks like it belongs beside a picture of the screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/signals.h"

namespace vtx::analysis {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

struct TraceRecording {
  std::string title;  // code page 437, drawn at the top
  std::vector<Signal> signals;
  std::vector<std::vector<uint8_t>> samples;  // samples[t][s]: signal s after t toggles
  uint64_t totalTicks = 0;                    // toggles run (samples may hold fewer)
};

constexpr int MAX_DIAGRAM_TICKS = 512;  // ticks drawn; a longer trace is cut

// A timing diagram in the screen's four colours (colour-table entries 0, 5,
// 10 and 15: background, true, false, paper) and the program's font.
Picture DrawTimingDiagram(const TraceRecording& recording);

}  // namespace vtx::analysis
