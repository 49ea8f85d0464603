/*
 * Calls each unit's reset in turn: circuit, logic, services, screen, text, file name and memory,
 * drawing, menus, history, main loop and printing.
 */
#include "shell/program.h"

#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "platform/services.h"
#include "model/undo.h"
#include "shell/main_loop.h"
#include "ui/menus.h"
#include "ui/printing.h"

namespace vtx {

void ResetProgramState() {
  ResetCircuit();
  ResetLogic();
  ResetServices();
  ResetScreen();
  ResetText();
  ResetFileName();
  ResetFileMemory();
  ResetDrawing();
  ResetMenus();
  ResetHistory();
  ResetMainLoop();
  ResetPrinting();
}

}  // namespace vtx
