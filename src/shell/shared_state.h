// The few program-wide variables that several units share.
#pragma once
#include <cstdint>

#include "model/circuit.h"

namespace vtx {

struct SharedState {
  Truth gridOn;            // the full redraw draws the grid; View shows its check mark
  int16_t litTitle;        // title column of the highlighted menu title, -1 none
  int16_t litTitleWidth;   // its width in columns
  Truth previousButtons;   // ButtonsDown as read at the previous menu pass
  int16_t clockPeriod;     // main-loop passes per clock toggle, 0 = stopped
  int16_t clockCountdown;  // passes left until the next toggle
};
extern SharedState shared;

void ResetSharedState();

}  // namespace vtx
