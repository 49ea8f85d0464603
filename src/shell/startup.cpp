#include "shell/startup.h"

#include <csignal>
#include <cstring>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "platform/services.h"
#include "display/drawing.h"

namespace vtx {

void JoinArguments(int argc, char** argv, char tail[128]) {
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1 && n < 127) tail[n++] = ' ';
    for (const char* a = argv[i]; *a && n < 127; ++a) tail[n++] = *a;
  }
  tail[n] = '\0';
}

void ParseCommandLine(const char* tail) {
  std::memset(fileName, 0, sizeof fileName);
  int n = 0;
  bool fullStop = false;
  for (int i = 0; i < 127 && tail[i] != '\0' && tail[i] != '\r'; ++i) {
    if (tail[i] == ' ') continue;
    if (tail[i] == '.') fullStop = true;
    fileName[n++] = tail[i];
  }
  if (!fullStop) std::memcpy(fileName + n, ".VTX", 4);
}

void SaveBackupAndEnd() {
  SaveCircuit("_BACKUP_.VTX");
  ShowPointer(false);
  SetDisplayMode(3);
  EndProgram();
}

int RunProgram(int argc, char** argv, Platform& platform) {
  // A write beyond the file-size limit must fail with an error the circuit
  // file code reports (a beep, or status 3 for the backup), not end the
  // program by SIGXFSZ and leave its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  UsePlatform(&platform);
  ResetProgramState();
  SetExecutablePath(argc > 0 ? argv[0] : nullptr);
  try {
    char tail[128];
    JoinArguments(argc, argv, tail);
    ParseCommandLine(tail);
    if (!PointerPresent()) FatalMessage("This program requires a mouse.");
    SetDisplayMode(18);
    platform.AttachView(&screen.view);
    LoadArtwork();
    InitScreen();
    drawing.gridOn = FALSE_VALUE;
    circuit.count = 0;
    circuit.modified = FALSE_VALUE;
    if (fileName[0] != '.') LoadCircuit(fileName);
    SetPointerXRange(0, 638);
    SetPointerPosition(50, 50);
    MainLoop();
  } catch (const ProgramEnd& end) {
    SetTerminationHandler(nullptr);
    return end.status;
  }
  return 0;  // not reached: the main loop never returns
}

}  // namespace vtx
