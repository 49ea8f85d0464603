// A machine that keeps its files somewhere else too (the browser keeps them
// in IndexedDB): a save counts only when the machine has kept it, and a
// file it is asked from outside to open (a share link pasted into the page)
// is opened after the usual question about unsaved changes.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/circuit_file.h"
#include "model/circuit.h"
#include "platform/headless.h"
#include "platform/services.h"
#include "shell/startup.h"
#include "test_support.h"

namespace vtx::test {
namespace {

const std::string kOld = "1\r\n1\t100\t100\t-1\t-1\t0\r\n";
const std::string kOther = "3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n";

// The headless machine with the browser's two extra duties, each of which
// the test controls.
class KeepingMachine : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool KeepBeforeReplacing(std::string_view path, std::string_view written) override {
    handed.emplace_back(std::string(path), ReadFileBytes(std::string(written)));
    return keeps;
  }
  bool FileToOpenWaiting() override { return !offered.empty(); }
  std::string TakeFileToOpen(bool wanted) override {
    answers.push_back(wanted);
    std::string name = wanted ? offered : "";
    offered.clear();
    return name;
  }

  bool keeps = true;
  std::vector<std::pair<std::string, std::string>> handed;  // (path, the new contents)
  std::string offered;                                     // a file to open, "" none
  std::vector<bool> answers;                               // TakeFileToOpen's `wanted`
};

class KeptSavesTest : public ScenarioTest {
 protected:
  KeepingMachine& Use(Script script = Script{}) {
    keeping = std::make_unique<KeepingMachine>(std::move(script));
    keeping->echoBeeps = false;
    keeping->echoConsole = false;
    UsePlatform(keeping.get());
    return *keeping;
  }
  // The whole program on the keeping machine, as RunProgramOn runs it.
  int RunProgramKept() {
    std::string self = std::string(VOLTARIX_BINARY_DIR) + "/voltarix_tests";
    char* argv[] = {self.data()};
    try {
      return RunProgram(1, argv, *keeping);
    } catch (const ScriptExhausted&) {
      return -2;
    }
  }
  std::unique_ptr<KeepingMachine> keeping;
};

TEST_F(KeptSavesTest, ASaveTheMachineCouldNotKeepLeavesTheOldFileAndTheChangedMark) {
  KeepingMachine& m = Use();
  WriteFileBytes("LAB.VTX", kOld);
  Add(NOT, -1, -1, 40, 40);
  Add(AND, 0, -1, 80, 40);
  circuit.modified = TRUE_VALUE;
  const std::string now = CircuitFileText();

  m.keeps = false;
  EXPECT_FALSE(SaveCircuit("LAB.VTX"));
  ASSERT_EQ(m.handed.size(), 1u);
  EXPECT_EQ(m.handed[0].first, "LAB.VTX");
  EXPECT_EQ(m.handed[0].second, now);  // the machine was handed the whole new contents
  EXPECT_EQ(ReadFileBytes("LAB.VTX"), kOld);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  EXPECT_EQ(m.beeps, 1);
  EXPECT_EQ(Listing(), (std::set<std::string>{"LAB.VTX"}));  // no temporary file left

  m.keeps = true;  // room again: the next save goes through
  EXPECT_TRUE(SaveCircuit("LAB.VTX"));
  EXPECT_EQ(ReadFileBytes("LAB.VTX"), now);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  EXPECT_EQ(m.beeps, 1);
}

TEST_F(KeptSavesTest, ABackupTheMachineCouldNotKeepIsAnIoErrorAtTheEnd) {
  KeepingMachine& m = Use();
  WriteFileBytes("_BACKUP_.VTX", kOld);
  Add(NOT, -1, -1, 40, 40);
  m.keeps = false;
  SaveBackup();
  EXPECT_TRUE(services.ioErrorPending);  // the program then ends with status 3
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), kOld);
  EXPECT_FALSE(Exists("_BACKUP_.BAK"));
}

// A file offered from outside while the program runs, after `before`; then
// `answer` (the keys given after it is offered) and an exit that answers No.
struct OpenCase {
  const char* what;
  bool changeFirst;      // an AND placed first: the circuit has unsaved changes
  std::vector<int> answer;
  bool opened;           // the offered file is the circuit at the end
};

TEST_F(KeptSavesTest, AFileOfferedFromOutsideOpensAfterTheUsualQuestion) {
  const OpenCase cases[] = {
      {"nothing unsaved: opened at once", false, {}, true},
      {"unsaved work, No at the question: opened", true, {'n'}, true},
      {"unsaved work, Esc at the question: dropped", true, {KEY_ESC}, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("OTHER.VTX", kOther);
    Script s;
    s.Move(301, 301).Wait(4);
    if (c.changeFirst) s.Key('a').Wait(4);
    KeepingMachine* m = nullptr;
    s.Call([&m] { m->offered = "OTHER.VTX"; }).Wait(6);
    for (int k : c.answer) s.Key(k).Wait(6);
    ExitAnsweringNo(s);
    m = &Use(s);
    EXPECT_EQ(RunProgramKept(), 0);
    EXPECT_EQ(m->answers, std::vector<bool>{c.opened});
    // The backup holds the circuit at the end: the offered one (3 rows) or
    // the one-gate circuit of before.
    EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX").substr(0, 3), c.opened ? "3\r\n" : (c.changeFirst ? "1\r\n" : "0\r\n"));
    EXPECT_EQ(ReadFileBytes("OTHER.VTX"), kOther);
    EXPECT_EQ(m->beeps, 0);
  }
}

}  // namespace
}  // namespace vtx::test
