// voltarix: the program in a desktop window.
#include "platform/sdl_platform.h"
#include "shell/options.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  vtx::ProgramOptions options;
  // Any status but OPTIONS_RUN ends the program with that status before anything else is set up.
  if (int status = vtx::ParseProgramOptions(argc, argv, options); status != vtx::OPTIONS_RUN) return status;
  vtx::SetPalette(options.palette);
  vtx::CatchTerminationSignals();
  vtx::SdlPlatform platform;
  platform.SetWindowOptions(options.scale, options.fullScreen);
  // The count leaves out the vector's last entry.
  return vtx::RunProgram(static_cast<int>(options.arguments.size()) - 1, options.arguments.data(), platform, true);
}
