// voltarix-headless: the program driven by the input script named in
// VOLTARIX_SCRIPT, for tests and batch use.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/journal.h"
#include "platform/headless.h"
#include "shell/options.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // The window options are accepted and have nothing to act on here.
  vtx::ProgramOptions options;
  if (int status = vtx::ParseProgramOptions(argc, argv, options); status != vtx::OPTIONS_RUN) return status;
  vtx::SetPalette(options.palette);
  vtx::Script script;
  if (const char* path = std::getenv("VOLTARIX_SCRIPT")) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read the script %s\n", argv[0], path);
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!script.Parse(text.str(), error)) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], path, error.c_str());
      return 2;
    }
  }
  vtx::CatchTerminationSignals();
  vtx::HeadlessPlatform platform(std::move(script));
  try {
    return vtx::RunProgram(static_cast<int>(options.arguments.size()) - 1, options.arguments.data(), platform, true);
  } catch (const vtx::ScriptExhausted&) {
    // The script's way of leaving: the session ends as an exit answered
    // "No" would end it (kept, not offered). Only a kill or a crash leaves
    // a session to offer.
    vtx::EndJournalSession();
    std::fputs("script ended before the program\n", stderr);
    return 2;
  }
}
