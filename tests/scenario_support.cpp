#include "test_support.h"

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
  int status;
  try {
    status = RunProgram(static_cast<int>(argv.size()), argv.data(), m);
  } catch (const ScriptExhausted&) {
    status = -2;
  }
  return {status, m.beeps};
}

Script& ExitAnsweringNo(Script& s) { return s.Key(KEY_ESC).Key('n'); }

}  // namespace vtx::test
