#include "shell/program.h"

#include "display/screen.h"
#include "display/text.h"
#include "io/circuit_file.h"
#include "io/printing.h"
#include "model/circuit.h"
#include "model/undo.h"
#include "shell/main_loop.h"
#include "shell/services.h"
#include "shell/shared_state.h"

namespace vtx {

SharedState shared;

void ResetSharedState() {
  shared = SharedState{};
  shared.litTitle = -1;
  shared.clockPeriod = 16;
  shared.clockCountdown = 16;
}

void ResetProgramState() {
  ResetCircuit();
  ResetServices();
  ResetScreen();
  ResetText();
  ResetFileName();
  ResetHistory();
  ResetSharedState();
  ResetMainLoop();
  ResetPrinting();
}

}  // namespace vtx
