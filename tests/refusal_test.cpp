// A refusal says why: every beep that refuses something leaves its reason in
// the window's title for a few seconds.
#include "platform/refusal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "io/printer_port.h"
#include "shell/window_title.h"
#include "test_support.h"

namespace vtx::test {
namespace {

TEST(Refusal, OneListOfReasonsInWords) {
  const struct {
    Refusal why;
    const char* name;
    const char* words;
  } cases[] = {
      {Refusal::NOT_FOUND, "LAB.VTX", "LAB.VTX: not found"},
      {Refusal::NOT_FOUND_NEW, "LAB3.VTX", "LAB3.VTX: not found, new circuit"},
      {Refusal::CANNOT_READ, "LAB.VTX", "cannot read LAB.VTX: no permission"},
      {Refusal::FOLDER, "LAB", "LAB: a folder, not a circuit file"},
      {Refusal::DAMAGED, "LAB.VTX", "LAB.VTX: damaged file"},
      {Refusal::CIRCUIT_FULL, "", "circuit full (500 parts)"},
      {Refusal::CIRCUIT_FULL, "TWO.VTX", "circuit full (500 parts)"},
      {Refusal::NOTHING_SELECTED, "", "nothing selected"},
      {Refusal::NOT_A_COMMAND, "k", "k: not a command (h: help)"},
      {Refusal::NOT_A_COMMAND, "", "not a command (h: help)"},
      {Refusal::NO_EARLIER, "", "no earlier version"},
      {Refusal::NO_LATER, "", "no later version"},
      {Refusal::READ_ONLY_FILE, "LAB.VTX", "cannot write LAB.VTX: read-only file"},
      {Refusal::READ_ONLY_FOLDER, "LAB.VTX", "cannot write LAB.VTX: read-only folder"},
      {Refusal::READ_ONLY_FOLDER, "", "cannot write: read-only folder"},
      {Refusal::DISK_FULL, "LAB.VTX", "cannot write LAB.VTX: disk full"},
      {Refusal::NO_SUCH_FOLDER, "x/LAB.VTX", "cannot write x/LAB.VTX: no such folder"},
      {Refusal::CANNOT_WRITE, "LAB.VTX", "cannot write LAB.VTX"},
      {Refusal::NOT_PRINTED, "/dev/usb/lp0", "cannot print to /dev/usb/lp0"},
      {Refusal::NOT_PRINTED, "", "cannot print"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalText(c.why, c.name), c.words) << c.words;
}

TEST(Refusal, FailedOpensSayWhyByTheirError) {
  const struct {
    int error;
    bool writing;
    Refusal why;
  } cases[] = {
      {ENOENT, false, Refusal::NOT_FOUND},      {EACCES, false, Refusal::CANNOT_READ},
      {EISDIR, false, Refusal::FOLDER},         {EIO, false, Refusal::DAMAGED},
      {EACCES, true, Refusal::READ_ONLY_FOLDER}, {EPERM, true, Refusal::READ_ONLY_FOLDER},
      {EROFS, true, Refusal::READ_ONLY_FOLDER}, {ENOSPC, true, Refusal::DISK_FULL},
      {EDQUOT, true, Refusal::DISK_FULL},       {ENOENT, true, Refusal::NO_SUCH_FOLDER},
      {EISDIR, true, Refusal::FOLDER},          {EIO, true, Refusal::CANNOT_WRITE},
      {EFBIG, true, Refusal::CANNOT_WRITE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RefusalForError(c.error, c.writing), c.why) << c.error << (c.writing ? " writing" : " reading");
}

TEST(Refusal, KeysByTheirNames) {
  const struct {
    KeyCode key;
    const char* name;
  } cases[] = {
      {'k', "k"},     {'Z', "Z"},       {'!', "!"},          {' ', "Space"},     {9, "Tab"},
      {17, "Ctrl+Q"}, {-61, "F3"},      {-68, "F10"},        {-133, "F11"},      {-134, "F12"},
      {-71, "Home"},  {-81, "Page Down"}, {-15, "Shift+Tab"}, {-255, ""},        {0xE9, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.key;
}

// ---- Each refusal through the whole program ---------------------------------

// A circuit file of n buttons in a row.
std::string Buttons(int n) {
  std::string text = std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) text += "4\t" + std::to_string(20 + i % 100 * 6) + "\t" + std::to_string(20 + i / 100 * 20) + "\t-1\t-1\t-1\r\n";
  return text;
}

class RefusalScenario : public ScenarioTest {
 public:
  // A fresh folder inside the scratch folder becomes the current one.
  void EnterNewFolder() {
    folder = scratch + "/" + std::to_string(++folders);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  // Makes that folder refuse new files, even to root; false where this
  // cannot be done here.
  bool MakeReadOnly() {
    if (geteuid() != 0) return chmod(folder.c_str(), 0555) == 0;
    immutable = SetImmutable(folder, true);
    return immutable;
  }
  void MakeWritable() {
    if (geteuid() != 0) {
      chmod(folder.c_str(), 0755);
    } else if (immutable) {
      immutable = !SetImmutable(folder, false);
    }
  }

 protected:
  void TearDown() override {
    if (!folder.empty()) MakeWritable();
    unsetenv(PRINTER_VARIABLE);
    ScenarioTest::TearDown();
  }
  std::string folder;
  int folders = 0;
  bool immutable = false;
};

TEST_F(RefusalScenario, EachRefusalBeepsAndPutsItsReasonInTheTitleForAFewSeconds) {
  const struct Case {
    const char* what;
    std::function<void(RefusalScenario&)> prepare;  // files and settings, in the scratch folder
    std::vector<std::string> args;
    std::function<void(Script&, RefusalScenario&)> act;
    const char* title;  // just after the refusal
    const char* after;  // once the notice has gone
  } cases[] = {
      {"started on a file that is not there", nullptr, {"LAB3"}, nullptr,
       "LAB3.VTX - LAB3.VTX: not found, new circuit - Voltarix", "LAB3.VTX - Voltarix"},
      {"started on a damaged file", [](auto&) { WriteFileBytes("BAD.VTX", "600\r\n4\t0\t0\t-1\t-1\t0\r\n"); },
       {"BAD"}, nullptr, "BAD.VTX - BAD.VTX: damaged file - Voltarix", "BAD.VTX - Voltarix"},
      {"loading a name that is not there", nullptr, {},
       [](Script& s, auto&) { s.Key('l').Type("NOPE").Key(KEY_ENTER); }, "NOPE.VTX: not found - Voltarix",
       "Voltarix"},
      {"loading a folder", [](auto&) { mkdir("DIR.VTX", 0755); }, {},
       [](Script& s, auto&) { s.Key('l').Type("DIR").Key(KEY_ENTER); },
       "DIR.VTX: a folder, not a circuit file - Voltarix", "Voltarix"},
      {"adding a part to a full circuit", [](auto&) { WriteFileBytes("FULL.VTX", Buttons(500)); }, {"FULL"},
       [](Script& s, auto&) { s.Move(300, 300).Key('a'); }, "FULL.VTX - circuit full (500 parts) - Voltarix",
       "FULL.VTX - Voltarix"},
      {"inserting more than fits",
       [](auto&) {
         WriteFileBytes("MOST.VTX", Buttons(499));
         WriteFileBytes("TWO.VTX", Buttons(2));
       },
       {"MOST"}, [](Script& s, auto&) { s.Key('i').Type("TWO").Key(KEY_ENTER); },
       "MOST.VTX - circuit full (500 parts) - Voltarix", "MOST.VTX - Voltarix"},
      {"duplicating nothing", nullptr, {}, [](Script& s, auto&) { s.Key(KEY_ENTER); },
       "nothing selected - Voltarix", "Voltarix"},
      {"inverting nothing", nullptr, {}, [](Script& s, auto&) { s.Key('v'); }, "nothing selected - Voltarix",
       "Voltarix"},
      {"DeMorgan on nothing", nullptr, {}, [](Script& s, auto&) { s.Key('m'); }, "nothing selected - Voltarix",
       "Voltarix"},
      {"a letter without a command", nullptr, {}, [](Script& s, auto&) { s.Key('k'); },
       "k: not a command (h: help) - Voltarix", "Voltarix"},
      {"a function key without a command", nullptr, {}, [](Script& s, auto&) { s.Key(-61); },
       "F3: not a command (h: help) - Voltarix", "Voltarix"},
      {"stepping back before the first version", nullptr, {}, [](Script& s, auto&) { s.Key(KEY_CTRL_Z); },
       "no earlier version - Voltarix", "Voltarix"},
      {"stepping forward past the last version", nullptr, {}, [](Script& s, auto&) { s.Key(KEY_CTRL_Y); },
       "no later version - Voltarix", "Voltarix"},
      {"saving over a read-only file",
       [](auto&) {
         WriteFileBytes("RO.VTX", Buttons(1));
         chmod("RO.VTX", 0444);
       },
       {"RO"}, [](Script& s, auto&) { s.Key(KEY_CTRL_S); }, "RO.VTX - cannot write RO.VTX: read-only file - Voltarix",
       "RO.VTX - Voltarix"},
      {"saving into a read-only folder", [](auto&) { WriteFileBytes("LAB.VTX", Buttons(1)); }, {"LAB"},
       [](Script& s, RefusalScenario& t) {
         s.Call([&t] { ASSERT_TRUE(t.MakeReadOnly()) << "cannot make the folder read-only here"; });
         s.Key(KEY_CTRL_S).Wait(4).Call([&t] { t.MakeWritable(); });
       },
       "LAB.VTX - cannot write LAB.VTX: read-only folder - Voltarix", "LAB.VTX - Voltarix"},
      {"printing to a command that fails", [](auto&) { setenv(PRINTER_VARIABLE, "|exit 1", 1); }, {},
       [](Script& s, auto&) { s.Key('p').Key('p'); }, "cannot print to exit 1 - Voltarix", "Voltarix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnterNewFolder();
    if (c.prepare) c.prepare(*this);
    std::vector<std::string> titles;
    std::vector<int> beeps;
    auto look = [&] {
      titles.push_back(machine->title);
      beeps.push_back(machine->beeps);
    };
    Script s;
    s.Wait(2).Call(look);
    if (c.act) c.act(s, *this);
    s.Wait(4).Call(look);
    s.Wait(2 * NOTICE_PASSES).Call(look);
    ExitAnsweringNo(s);
    const Outcome out = RunProgramOn(s, c.args);
    EXPECT_EQ(out.status, 0);
    ASSERT_EQ(titles.size(), 3u);
    // The beep came with the reason, and only one.
    EXPECT_EQ(beeps[0], c.act ? 0 : 1);
    EXPECT_EQ(beeps[1], 1);
    EXPECT_EQ(out.beeps, 1);
    EXPECT_EQ(titles[1], c.title);
    EXPECT_EQ(titles[2], c.after);
    unsetenv(PRINTER_VARIABLE);
  }
}

// The same reason again, a while later, starts its few seconds again; a
// print job and a refusal take each other's place.
TEST_F(RefusalScenario, ALaterNoticeTakesThePlaceOfAnEarlierOne) {
  unsetenv(PRINTER_VARIABLE);
  std::vector<std::string> titles;
  auto look = [&] { titles.push_back(machine->title); };
  Script s;
  s.Key('k').Wait(2 * NOTICE_PASSES - 20).Call(look);  // near the end of its time
  s.Key('k').Wait(40).Call(look);                      // renewed: still there
  s.Key('p').Key('p').Wait(4).Call(look);              // a print job
  s.Key('v').Wait(4).Call(look);                       // then a refusal
  s.Key(KEY_ESC);
  const Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"k: not a command (h: help) - Voltarix",
                                              "k: not a command (h: help) - Voltarix",
                                              "printed to PRINT001.PCL - Voltarix",
                                              "nothing selected - Voltarix"}));
}

}  // namespace
}  // namespace vtx::test
