#include "test_support.h"

#include <unistd.h>

#include <climits>

#include "platform/services.h"
#include "shell/startup.h"

namespace vtx::test {

void ScenarioTest::SetUp() {
  ProgramTest::SetUp();
  ScratchDir();
}

Outcome ScenarioTest::RunProgramOn(Script script, std::vector<std::string> args, int grace) {
  HeadlessPlatform& m = Run(std::move(script), grace);
  std::vector<std::string> storage = {std::string(VOLTARIX_BINARY_DIR) + "/voltarix_tests"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  // The program may move into the folder of the file it was given; a real
  // run ends there, a run in this process comes back for the next one.
  char cwd[PATH_MAX];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  int status;
  try {
    status = RunProgram(static_cast<int>(argv.size()), argv.data(), m);
  } catch (const ScriptExhausted&) {
    status = -2;
  }
  if (haveCwd && chdir(cwd) != 0) ADD_FAILURE() << "cannot return to " << cwd;
  return {status, m.beeps};
}

Script& ExitAnsweringNo(Script& s) { return s.Key(KEY_ESC).Key('n'); }

}  // namespace vtx::test
