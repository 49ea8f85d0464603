// voltarix: the program in a desktop window.
#include <csignal>

#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "shell/options.h"
#include "shell/startup.h"

namespace {
void OnTerminationSignal(int) { vtx::RequestTermination(); }
}  // namespace

int main(int argc, char** argv) {
  vtx::ProgramOptions options;
  if (int status = vtx::ParseProgramOptions(argc, argv, options); status != vtx::OPTIONS_RUN) return status;
  vtx::SetPalette(options.palette);
  // Logging out or a kill: the next poll saves the backup and ends the program.
  std::signal(SIGTERM, OnTerminationSignal);
  std::signal(SIGHUP, OnTerminationSignal);
  // Ctrl+C in the terminal that started the program: keep the work too.
  std::signal(SIGINT, OnTerminationSignal);
  vtx::SdlPlatform platform;
  platform.SetWindowOptions(options.scale, options.fullScreen);
  return vtx::RunProgram(static_cast<int>(options.arguments.size()) - 1, options.arguments.data(), platform);
}
