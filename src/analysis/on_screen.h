// The truth table and the trace of the circuit the program holds at this
// moment, for the browser page beside the picture, computed as vtxtool
// computes them for a file.
//
// The table and the trace work on the circuit as it is (its rows and their
// states, not the saved file), settled as a freshly loaded circuit is, and
// put everything back afterwards: the circuit, its states and previous
// states, the undo snapshot, `modified`, the file name, the clock rate and
// countdown and the evaluator's working state are as they were, and nothing
// is drawn. The picture is the screen as it is shown: it only reads it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/screen_export.h"
#include "analysis/timing_diagram.h"
#include "analysis/truth_table.h"

namespace vtx::analysis {

struct TableOnScreen {
  std::string message;  // no table: why (too many buttons, or no button and no terminal)
  TruthTable table;
  std::string csv;  // what vtxtool table --format csv prints
  // With an expected table: per row of `table`, whether an output differs
  // from what it expects; or why it cannot be compared.
  std::vector<bool> differing;
  std::string expectedProblem;
};

// `expectedText` (the bytes of an expected table named `expectedName`) may
// be null.
TableOnScreen TableOfCircuitOnScreen(const std::string* expectedText = nullptr, const std::string& expectedName = "");

struct TraceOnScreen {
  std::string csv;  // what vtxtool trace --ticks N --format csv prints
  Picture diagram;  // what vtxtool trace --ticks N --png draws, before its scaling
  // The first MAX_VECTOR_DIAGRAM_TICKS ticks, from which vtxtool trace
  // --svg and --wavedrom make their files.
  TraceRecording recording;
};

// The terminals over `ticks` clock toggles, titled with the current file's
// name (without a folder; none for a circuit never saved).
TraceOnScreen TraceOfCircuitOnScreen(uint64_t ticks);

// The screen as it is shown at this moment (with whatever menu or window is
// open on it, without the pointer) as the shapes vtxtool render writes for
// the same area, titled with the current file's name as the trace is.
VectorPicture PictureOnScreen(const ScreenArea& area);

}  // namespace vtx::analysis
