#include "shell/program.h"

#include "display/screen.h"
#include "display/text.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "shell/services.h"

namespace vtx {

void ResetProgramState() {
  ResetCircuit();
  ResetServices();
  ResetScreen();
  ResetText();
  ResetFileName();
}

}  // namespace vtx
