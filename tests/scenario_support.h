// Running the whole program in-process on a script, as voltarix-headless
// does, for end-to-end scenario tests.
#pragma once
#include <string>
#include <vector>

#include "test_support.h"

namespace vtx::test {

struct Outcome {
  int status;  // exit status, or -2 when the script ran out before the program ended
  int beeps;
};

class ScenarioTest : public ProgramTest {
 protected:
  void SetUp() override;
  // Runs the program with `args` on `script` in the scratch folder.
  Outcome RunProgramOn(Script script, std::vector<std::string> args = {}, int grace = 120);
};

// The answer to the save question when the circuit is modified, then Esc.
Script& ExitAnsweringNo(Script& s);

}  // namespace vtx::test
