// The recovery journal in-process: it mirrors the history exactly, whatever
// the history does; the question fits its window; sessions are told apart
// by host, boot, process id and start time; and a button clicked after
// stepping back keeps the versions ahead. The routes through the real
// programs are tests/journal/*.sh.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "io/journal.h"
#include "io/journal_host.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/services.h"
#include "shell/recovery.h"
#include "test_support.h"
#include "ui/dialogs.h"

namespace vtx::test {
namespace {

// A journal of the test's own, in its scratch folder, closed at the end.
class JournalTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    const char* old = std::getenv("XDG_STATE_HOME");
    hadState = old != nullptr;
    if (hadState) oldState = old;
    setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
  }
  void TearDown() override {
    CloseJournal();
    if (hadState)
      setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    ScenarioTest::TearDown();
  }
  bool hadState = false;
  std::string oldState;
};

int64_t OwnSession() {
  for (const JournalSession& s : JournalSessions())
    if (s.state == JournalSession::State::RUNNING) return s.id;
  return 0;
}

// Whatever the history does (new versions, steps back and forward, changes
// in place, a full ring, saves, new names), what the journal holds after
// each pass is exactly the history: every version, the place, the saved
// table and `modified`.
TEST_F(JournalTest, MirrorsTheHistoryExactly) {
  ASSERT_TRUE(OpenJournal());
  std::mt19937 rng(23);
  ResetHistory();
  BeginJournalSession(0);
  const int64_t id = OwnSession();
  ASSERT_NE(id, 0);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int longest = 0;
  for (int op = 0; op < 500; ++op) {
    ChangeHistoryAtRandom(pick);
    WriteJournal();
    longest = std::max(longest, HistoryLength());
    if (op % 50 != 49) continue;
    JournalHistory h;
    std::string error;
    ASSERT_TRUE(ReadJournalSession(id, h, error)) << error;
    const std::string where = "after operation " + std::to_string(op);
    ASSERT_EQ(static_cast<int>(h.versions.size()), HistoryLength()) << where;
    EXPECT_EQ(h.present, HistoryPresent()) << where;
    for (int p = 0; p < HistoryLength(); ++p) ExpectSameVersion(*HistoryAt(p).version, h.versions[p], where);
    EXPECT_EQ(h.saved.count, circuit.saved.count) << where;
    EXPECT_STREQ(h.saved.fileName, circuit.saved.fileName) << where;
    EXPECT_EQ(h.modified != FALSE_VALUE, circuit.modified != FALSE_VALUE) << where;
  }
  EXPECT_EQ(longest, HISTORY_STEPS + 1);  // the ring was full, and the oldest went
}

// A session taken over by a recovery is gone with this program's first
// write, and this program's session holds the restored history.
TEST_F(JournalTest, ARecoveredSessionBecomesThisProgramsOwn) {
  ASSERT_TRUE(OpenJournal());
  ResetHistory();
  BeginJournalSession(0);
  Add(AND);
  circuit.modified = TRUE_VALUE;
  RecordHistory();
  WriteJournal();
  const int64_t first = OwnSession();
  JournalHistory h;
  std::string error;
  ASSERT_TRUE(ReadJournalSession(first, h, error)) << error;
  EndJournalSession();  // as if it had stopped: it stays, being unsaved
  ASSERT_EQ(JournalSessions().size(), 1u);
  RestoreHistory(h.versions.data(), static_cast<int>(h.versions.size()), h.present, h.saved, h.modified);
  BeginJournalSession(first);
  const std::vector<JournalSession> sessions = JournalSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions[0].id, first);
  EXPECT_EQ(sessions[0].steps, 2);
  EXPECT_EQ(sessions[0].parts, 1);
}

// The question fits the Caution window's four lines of 29 characters
// whatever the name, the day and the number of parts, and loses nothing
// but the middle of a long name; the browser's question says "tab".
TEST(RecoveryQuestionTest, FitsTheWindowAndTellsTheStop) {
  setenv("TZ", "UTC", 1);
  tzset();
  const int64_t now = 1700000000;  // 2023-11-14 22:13 UTC
  struct Case {
    const char* name;
    int parts;
    int64_t stopped;
    const char* expected;  // nullptr: only fitting is checked
  } cases[] = {
      {"LAB3.VTX", 37, now - 60 * 60,
       "Recover the circuit of the session that stopped at 21:13 (LAB3.VTX, 37 parts)?"},
      {".VTX", 1, now - 2 * 86400, "Recover the circuit of the session that stopped on 12 Nov at 22:13 (no name, 1 part)?"},
      {"Half_Adder_Final_Version_Checked.vtx", 500, now - 3 * 86400,
       "Recover the circuit of the session that stopped on 11 Nov at 22:13 (Half_Ad~ed.vtx, 500 parts)?"},
      {"a very long name with spaces in it, surely.VTX", 499, now - 20 * 86400, nullptr},
      {"X", 0, now, nullptr},
  };
  for (const char* noun : {"session", "tab"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(noun) + ": " + c.name);
      JournalSession s;
      s.fileName = c.name;
      s.parts = c.parts;
      s.stoppedAt = c.stopped;
      const std::string q = RecoveryQuestion(s, now, noun);
      if (c.expected) {
        std::string expected = c.expected;
        expected.replace(expected.find("session"), 7, noun);
        EXPECT_EQ(q, expected);
      }
      const std::vector<std::string> lines = WrapQuestion(q);
      EXPECT_LE(lines.size(), 4u);
      std::string joined;
      for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 29u) << l;
        joined += (joined.empty() ? "" : " ") + l;
      }
      EXPECT_EQ(joined, q) << "the question was cut";
    }
  }
  unsetenv("TZ");
  tzset();
}

TEST(JournalHostTest, NetworkFileSystemsAreTold) {
  for (int64_t type : std::initializer_list<int64_t>{0x6969, 0x517B, 0xFF534D42, 0xFE534D42, 0x01021997, 0x00C36400, 0x5346414F})
    EXPECT_TRUE(IsNetworkFileSystem(type)) << std::hex << type;
  // ext4, tmpfs, btrfs, xfs, overlayfs, FUSE
  for (int64_t type : std::initializer_list<int64_t>{0xEF53, 0x01021994, 0x9123683E, 0x58465342, 0x794C7630, 0x65735546})
    EXPECT_FALSE(IsNetworkFileSystem(type)) << std::hex << type;
  EXPECT_TRUE(IsNetworkFileSystem(static_cast<int32_t>(0xFF534D42)));  // f_type read as a signed 32-bit number
}

// A session's program is running only when the process with its id is the
// one that started when the session's did, in this boot.
TEST(JournalHostTest, ARunningProgramIsToldFromAReusedProcessId) {
  const int64_t self = getpid(), start = ProcessStartTime(self);
  ASSERT_GE(start, 0);
  EXPECT_TRUE(ProcessIsRunning(ThisBoot(), self, start));
  EXPECT_FALSE(ProcessIsRunning(ThisBoot(), self, start + 1)) << "the id now names another process";
  EXPECT_FALSE(ProcessIsRunning("an earlier boot", self, start));
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  const int64_t childStart = ProcessStartTime(child);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(ProcessIsRunning(ThisBoot(), child, childStart)) << "a process that ended";
  EXPECT_EQ(ProcessStartTime(child), -1);
  EXPECT_FALSE(ThisHost().empty());
}

// The question as the user sees it, on the screen of the program, for a
// session a process left behind when it ended without ending its session.
TEST_F(JournalTest, TheQuestionShowsOnTheScreenAndYesRestores) {
  const bool realFont = LoadArtworkOrStandInFont();
  if (!realFont) GTEST_SKIP() << "needs the build's VOLTARIX.BMP to read the question back";
  ASSERT_EQ(chdir(scratch.c_str()), 0);
  const pid_t child = fork();
  if (child == 0) {
    // A program that records two versions and is gone.
    if (!OpenJournal()) _exit(1);
    ResetCircuit();
    std::snprintf(fileName, sizeof fileName, "LAB3.VTX");
    ResetHistory();
    BeginJournalSession(0);
    Add(AND, -1, -1, 100, 100);
    circuit.modified = TRUE_VALUE;
    RecordHistory();
    WriteJournal();
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);

  ASSERT_TRUE(OpenJournal());
  std::vector<std::string> shown;
  int count = -1;
  Truth modified = FALSE_VALUE;
  std::string name;
  Script s;
  s.Call([&] {
    for (int line = 0; line < 4; ++line) shown.push_back(TextShown(114, 96 + 12 * line, 29, 15));
  });
  s.Key('y').Call([&] {
    count = circuit.count;
    modified = circuit.modified;
    name = fileName;
  });
  s.Key(KEY_CTRL_Z).Call([&] { EXPECT_EQ(circuit.count, 0); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Recover the circuit of the   ");
  EXPECT_EQ(shown[1].substr(0, 24), "session that stopped at ");
  EXPECT_EQ(shown[2], "(LAB3.VTX, 1 part)?          ");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(modified, TRUE_VALUE);
  EXPECT_EQ(name, "LAB3.VTX");
}

// ---- The history: a button clicked after stepping back ----------------------

class HistoryButtonsTest : public ScenarioTest {};

// A button at (100, 52); a press at (110, 60) clicks it.
const std::string kButton = "1\r\n4\t100\t52\t-1\t-1\t0\r\n";

TEST_F(HistoryButtonsTest, AClickAfterSteppingBackKeepsTheVersionsAhead) {
  struct Case {
    const char* name;
    int back;               // Ctrl+Z before the click
    bool moveToo;           // the press drags the button as well
    int beepsOnForward;     // Ctrl+Y twice afterwards
    int countAfterForward;  // rows after those Ctrl+Y
  } cases[] = {
      {"two steps back: the click changes that step in place", 2, false, 0, 3},
      {"one step back", 1, false, 1, 3},
      {"a click that also moves the button is a change like any", 2, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("B.VTX", kButton);
    std::vector<Truth> states;
    int count = -1;
    Script s;
    s.Move(301, 301).Key('a').Key('o');
    for (int i = 0; i < c.back; ++i) s.Key(KEY_CTRL_Z);
    s.Move(110, 60).Down().Wait(4);
    if (c.moveToo) s.Move(130, 80).Wait(4);
    s.Up().Wait(4);
    s.Call([&] { states.push_back(circuit.rows[0].state); });
    int before = 0;
    s.Call([&] { before = services.beepCount; });
    s.Key(KEY_CTRL_Y).Key(KEY_CTRL_Y).Call([&] {
      count = circuit.count;
      states.push_back(circuit.rows[0].state);
      EXPECT_EQ(services.beepCount - before, c.beepsOnForward);
    });
    if (!c.moveToo) {  // back to the clicked step
      for (int i = 0; i < c.back; ++i) s.Key(KEY_CTRL_Z);
      s.Call([&] { states.push_back(circuit.rows[0].state); });
    }
    ExitAnsweringNo(s);
    EXPECT_EQ(RunProgramOn(s, {"B"}).status, 0);
    EXPECT_EQ(count, c.countAfterForward);
    // On after the click; the versions ahead keep the state they were made
    // with (off); stepping back to the clicked step finds it on.
    if (c.moveToo)
      EXPECT_EQ(states, (std::vector<Truth>{TRUE_VALUE, TRUE_VALUE}));
    else
      EXPECT_EQ(states, (std::vector<Truth>{TRUE_VALUE, FALSE_VALUE, TRUE_VALUE}));
  }
}

TEST_F(HistoryButtonsTest, AtTheNewestStepAClickIsAStepOfItsOwn) {
  WriteFileBytes("B.VTX", kButton);
  std::vector<int> counts;
  std::vector<Truth> states;
  auto note = [&](Script& s) {
    s.Call([&] {
      counts.push_back(circuit.count);
      states.push_back(circuit.rows[0].state);
    });
  };
  Script s;
  s.Move(301, 301).Key('a');
  s.Move(110, 60).Down().Wait(4).Up().Wait(4);
  note(s);
  note(s.Key(KEY_CTRL_Z));  // the click taken back, the gate stays
  note(s.Key(KEY_CTRL_Z));  // then the gate
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s, {"B"}).status, 0);
  EXPECT_EQ(counts, (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(states, (std::vector<Truth>{TRUE_VALUE, FALSE_VALUE, FALSE_VALUE}));
}

}  // namespace
}  // namespace vtx::test
