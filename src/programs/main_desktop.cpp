// voltarix: the program in a desktop window.
#include <csignal>

#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "shell/startup.h"

namespace {
void OnTerminationSignal(int) { vtx::RequestTermination(); }
}  // namespace

int main(int argc, char** argv) {
  // Logging out or a kill: the next poll saves the backup and ends the program.
  std::signal(SIGTERM, OnTerminationSignal);
  std::signal(SIGHUP, OnTerminationSignal);
  // Ctrl+C in the terminal that started the program: keep the work too.
  std::signal(SIGINT, OnTerminationSignal);
  vtx::SdlPlatform platform;
  return vtx::RunProgram(argc, argv, platform);
}
