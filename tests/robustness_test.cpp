// Failures that must lose nothing and inputs that must crash nothing: saving
// onto a full disk, past the file-size limit, into a read-only folder or onto
// a folder; the backup failing at exit; a termination signal before the main
// loop runs; missing and broken artwork; long and shell-special file names.
// The whole program runs in-process on input scripts.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "io/circuit_file.h"
#include "model/circuit.h"
#include "test_support.h"
#include "platform/services.h"
#include "shell/startup.h"
#include "ui/editing.h"

namespace vtx::test {
namespace {

const std::string kExample = "3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n";
const std::string kIoErrorLine = "\nERROR 3: I/O ERROR \n";


bool LeftoverTemporaryFile(const std::string& dir) {
  for (const std::string& n : Listing(dir))
    if (n.rfind(".vtxsave-", 0) == 0) return true;
  return false;
}

// Mounts made by a test live in a mount namespace of this process alone, so
// they disappear with it even if the test dies half-way.
bool PrivateMountNamespace() {
  static const bool ok = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

// Lowers the soft file-size limit of this process for a while; writes beyond
// it fail with EFBIG (the program ignores SIGXFSZ). Restored at the latest
// when the guard goes.
class FileSizeLimit {
 public:
  FileSizeLimit() { getrlimit(RLIMIT_FSIZE, &old_); }
  ~FileSizeLimit() { Lift(); }
  void Impose(rlim_t bytes) {
    rlimit r = old_;
    r.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

class RobustnessTest : public ScenarioTest {
 protected:
  void TearDown() override {
    if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot leave the scratch folder";
    for (const std::string& m : mounts_) umount2(m.c_str(), MNT_DETACH);
    for (const std::string& d : immutable_) SetImmutable(d, false);
    ScenarioTest::TearDown();
  }

  // A tmpfs of `kilobytes` at `dir` (made inside the scratch folder); false
  // where this machine does not let the test mount.
  bool MountSmallDisk(const std::string& dir, int kilobytes) {
    mkdir(dir.c_str(), 0755);
    if (!PrivateMountNamespace()) return false;
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
    mounts_.push_back(scratch + "/" + dir);
    return true;
  }

  // Makes `dir` refuse new files even to root: remounted read-only when
  // mounting works, else the immutable flag, else (not root) its mode.
  // Returns how, or "" when none is possible here.
  std::string MakeReadOnly(const std::string& dir) {
    if (std::find(mounts_.begin(), mounts_.end(), scratch + "/" + dir) != mounts_.end() &&
        mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
      return "read-only mount";
    if (geteuid() != 0 && chmod(dir.c_str(), 0555) == 0) return "mode 0555";
    if (SetImmutable(dir, true)) {
      immutable_.push_back(scratch + "/" + dir);
      return "immutable flag";
    }
    return "";
  }


  // Fills the disk at `dir` until nothing more fits.
  static void FillDisk(const std::string& dir) {
    const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000; ++i)
      if (write(fd, block.data(), block.size()) <= 0) break;
    while (write(fd, "x", 1) == 1) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
  }

  // Runs the program with `executable` as argv[0] (where it looks for its
  // artwork besides the current folder).
  Outcome RunAs(const std::string& executable, Script script, std::vector<std::string> args = {}) {
    HeadlessPlatform& m = Run(std::move(script));
    args.insert(args.begin(), executable);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int status;
    try {
      status = RunProgram(static_cast<int>(argv.size()), argv.data(), m);
    } catch (const ScriptExhausted&) {
      status = -2;
    }
    return {status, m.beeps};
  }

  // Adds a NOT at the pointer, asks Save As, accepts the pre-typed name (or
  // types `typed` in its place) and records in `r` what the save left
  // behind: its beeps and `modified`.
  struct SaveResult {
    int beeps = -1;
    Truth modified = 0;
  };
  static Script& EditAndSave(Script& s, SaveResult& r, const std::string& typed = "") {
    auto before = std::make_shared<int>(0);
    s.Move(301, 201).Key('n').Wait(4);
    s.Call([before] { *before = services.beepCount; });
    s.Key('s').Wait(4);
    if (!typed.empty()) {
      for (int i = 0; i < 32; ++i) s.Key(KEY_BACKSPACE);
      s.Type(typed);
    }
    s.Key(KEY_ENTER).Wait(8);
    s.Call([before, &r] {
      r.beeps = services.beepCount - *before;
      r.modified = circuit.modified;
    });
    return s;
  }

  std::vector<std::string> mounts_;
  std::vector<std::string> immutable_;
};

// ---- Saving fails: the old file stays, a beep, `modified` stays set ----

TEST_F(RobustnessTest, SaveBeyondTheFileSizeLimitKeepsTheOldFile) {
  WriteFileBytes("OLD.VTX", kExample);
  FileSizeLimit limit;
  SaveResult r;
  Script s;
  s.Call([&] { limit.Impose(16); });  // the file is created, its writing fails
  EditAndSave(s, r);
  s.Call([&] { limit.Lift(); });
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s, {"OLD"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.modified, TRUE_VALUE);
  EXPECT_EQ(ReadFileBytes("OLD.VTX"), kExample);
  EXPECT_FALSE(LeftoverTemporaryFile("."));
  // The backup, written after the limit was lifted, holds the edited circuit.
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX").substr(0, 3), "4\r\n");
}

TEST_F(RobustnessTest, SaveOnAFullDiskKeepsTheOldFile) {
  if (!MountSmallDisk("disk", 64)) GTEST_SKIP() << "cannot mount a small tmpfs here (needs CAP_SYS_ADMIN)";
  WriteFileBytes("disk/OLD.VTX", kExample);
  FillDisk("disk");
  SaveResult r;
  Script s;
  EditAndSave(s, r);  // the program works in disk/, and the pre-typed name is "OLD"
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s, {"disk/OLD"});
  // The backup goes beside the file too, onto the full disk: status 3.
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.modified, TRUE_VALUE);
  EXPECT_EQ(ReadFileBytes("disk/OLD.VTX"), kExample);
  EXPECT_FALSE(LeftoverTemporaryFile("disk"));
}

TEST_F(RobustnessTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  const bool mounted = MountSmallDisk("ro", 64);
  if (!mounted) mkdir("ro", 0755);
  WriteFileBytes("ro/OLD.VTX", kExample);
  const std::string how = MakeReadOnly("ro");
  if (how.empty()) GTEST_SKIP() << "no way to make a folder read-only for root here (no mount, no immutable flag)";
  const std::set<std::string> before = Listing("ro");
  SaveResult r;
  Script s;
  // The program stays outside the read-only folder; the name is typed.
  EditAndSave(s, r, "ro/OLD");
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s, {"ro/OLD"});
  EXPECT_EQ(out.status, 0) << how;
  EXPECT_EQ(r.beeps, 1) << how;
  EXPECT_EQ(r.modified, TRUE_VALUE) << how;
  EXPECT_EQ(ReadFileBytes("ro/OLD.VTX"), kExample) << how;
  EXPECT_EQ(Listing("ro"), before) << how;
}

TEST_F(RobustnessTest, AFolderNamedLikeTheFileIsNeverReplaced) {
  mkdir("OLD.VTX", 0755);
  WriteFileBytes("OLD.VTX/inside", "keep");
  mkdir("_BACKUP_.VTX", 0755);
  SaveResult r;
  Script s;
  s.Call([] { EXPECT_EQ(services.beepCount, 1); });  // the load at start-up
  EditAndSave(s, r);
  int beepsBeforeExit = -1;
  s.Call([&] { beepsBeforeExit = services.beepCount; });
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s, {"OLD"});
  // A backup that cannot even be created beeps, and the end says so.
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(out.beeps, beepsBeforeExit + 1);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.modified, TRUE_VALUE);
  EXPECT_EQ(ReadFileBytes("OLD.VTX/inside"), "keep");
  EXPECT_EQ(Listing("OLD.VTX"), std::set<std::string>{"inside"});
  EXPECT_TRUE(Listing("_BACKUP_.VTX").empty());
  EXPECT_FALSE(LeftoverTemporaryFile("."));
}

// ---- The backup fails at exit: status 3 and the error line ----

TEST_F(RobustnessTest, BackupBeyondTheFileSizeLimitEndsWithStatus3) {
  WriteFileBytes("_BACKUP_.VTX", kExample);
  FileSizeLimit limit;
  Script s;
  s.Move(301, 201).Key('a').Wait(4);
  s.Call([&] { limit.Impose(4); });
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s);
  limit.Lift();
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(machine->console, kIoErrorLine);
  EXPECT_EQ(machine->displayMode, 3);
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), kExample);  // the old backup is not cut short
  EXPECT_FALSE(LeftoverTemporaryFile("."));
}

TEST_F(RobustnessTest, BackupOnAFullDiskEndsWithStatus3) {
  if (!MountSmallDisk("disk", 64)) GTEST_SKIP() << "cannot mount a small tmpfs here (needs CAP_SYS_ADMIN)";
  WriteFileBytes("disk/_BACKUP_.VTX", kExample);
  FillDisk("disk");
  ASSERT_EQ(chdir("disk"), 0);
  Script s;
  s.Move(301, 201).Key('a').Wait(4);
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(machine->console, kIoErrorLine);
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), kExample);
  EXPECT_FALSE(LeftoverTemporaryFile("."));
}

// A save that succeeds after a failed one clears the pending error: only a
// failure of the backup itself makes the status 3.
TEST_F(RobustnessTest, AFailedSaveBeforeASuccessfulBackupEndsWithStatus0) {
  FileSizeLimit limit;
  SaveResult r;
  Script s;
  s.Call([&] { limit.Impose(4); });
  EditAndSave(s, r);
  s.Call([&] { limit.Lift(); });
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s, {"NEW"});
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(machine->console, "");
  EXPECT_FALSE(Exists("NEW.VTX"));
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX").substr(0, 3), "1\r\n");
}

// ---- A termination signal ----

// The machine reports a termination signal while the program is starting,
// before the main loop has a circuit to back up.
class SignalledAtStartUp : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool PointerPresent() override {
    RequestTermination();
    return true;
  }
};

TEST_F(RobustnessTest, ATerminationSignalDuringStartUpStillWritesTheBackup) {
  WriteFileBytes("OLD.VTX", kExample);
  Script s;
  s.Wait(20).Key('a');  // a program that ignored the signal would go on editing
  SignalledAtStartUp m(std::move(s), 40);
  m.echoBeeps = m.echoConsole = false;
  std::string exe = std::string(VOLTARIX_BINARY_DIR) + "/voltarix_tests", arg = "OLD";
  char* argv[] = {exe.data(), arg.data()};
  int status;
  try {
    status = RunProgram(2, argv, m);
  } catch (const ScriptExhausted&) {
    status = -2;
  }
  UsePlatform(machine.get());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), kExample);
}

// ---- Circuit files ----

// Dropped rows move the later ones down; a connection must still be judged
// by the row it named in the file (found by fuzz_circuit_file).
TEST_F(RobustnessTest, ConnectionsBehindADroppedRowAreJudgedByTheRowTheyName) {
  struct Case {
    const char* what;
    std::string file;
    int16_t wantA;  // input A of the last row after loading
  } cases[] = {
      {"a LABEL, then a gate moved onto its place", "4\r\n99 0 0 -1 -1 0\r\n16 0 0 0 0 0\r\n1 0 0 -1 -1 -1\r\n3 0 0 1 -1 -1\r\n",
       -1},
      {"a gate, then a LABEL moved onto its place", "4\r\n99 0 0 -1 -1 0\r\n1 0 0 -1 -1 -1\r\n16 0 0 0 0 0\r\n3 0 0 1 -1 -1\r\n",
       0},
  };
  for (const Case& c : cases) {
    WriteFileBytes("F.VTX", c.file);
    LoadCircuit("F.VTX");
    ASSERT_EQ(circuit.count, 3) << c.what;
    EXPECT_EQ(circuit.rows[2].inputA, c.wantA) << c.what;
    ResetCircuit();
    Add(AND);
    ASSERT_TRUE(InsertCircuit("F.VTX")) << c.what;
    EXPECT_EQ(circuit.rows[3].inputA, c.wantA < 0 ? -1 : c.wantA + 1) << c.what;
  }
}

// ---- A full table ----

TEST_F(RobustnessTest, DuplicateWithAFullTableBeepsAndWritesNothingBeyondIt) {
  while (circuit.count < MAX_OBJECTS) Add(NOT, -1, -1, 4 * (circuit.count % 100), 20 + 4 * (circuit.count / 100));
  circuit.rows[0].selected = TRUE_VALUE;
  circuit.selectionBox = {0, 10, 30, 40};
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = FALSE_VALUE;
  circuit.modified = FALSE_VALUE;
  DuplicateSelection();
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(circuit.count, MAX_OBJECTS);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  // Row 500 would lie on the previous-state column.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(circuit.previousState[i], FALSE_VALUE) << i;
}

// ---- The artwork ----

TEST_F(RobustnessTest, MissingArtworkEndsWithItsMessage) {
  if (Exists(std::string(VOLTARIX_DATADIR) + "/VOLTARIX.BMP"))
    GTEST_SKIP() << "an installed VOLTARIX.BMP in " << VOLTARIX_DATADIR << " would be found";
  Script s;
  s.Key('a').Key(KEY_ESC);
  Outcome out = RunAs(scratch + "/bin/voltarix", s);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(machine->console, "VOLTARIX.BMP not found\n");
  EXPECT_EQ(machine->displayMode, 3);
  EXPECT_EQ(out.beeps, 0);
  EXPECT_FALSE(Exists("_BACKUP_.VTX"));
}

std::string BitmapHeader(int width, int height) {
  std::string h(54, '\0');
  h[0] = 'B';
  h[1] = 'M';
  h[18] = static_cast<char>(width & 0xFF);
  h[19] = static_cast<char>((width >> 8) & 0xFF);
  h[22] = static_cast<char>(height & 0xFF);
  h[23] = static_cast<char>((height >> 8) & 0xFF);
  h[28] = 8;
  return h;
}

// The loader's own tests go through every refused size; here the whole
// program: it ends cleanly before anything is drawn or saved, or it runs.
TEST_F(RobustnessTest, BrokenArtworkEndsWithAClearMessageOrRuns) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // "" = the program runs and exits normally
  } cases[] = {
      {"empty file", "", "VOLTARIX.BMP: unsupported picture size 6682x6682 (320x200 expected)\n"},
      {"a PNG picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xe0", 24),
       "VOLTARIX.BMP: unsupported picture size -32766x-8191 (320x200 expected)\n"},
      {"cut after the header", BitmapHeader(320, 200), ""},
      {"small picture", BitmapHeader(16, 16) + std::string(1024 + 256, '\x0f'), ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes("VOLTARIX.BMP", c.bytes);
    Script s;
    s.Move(301, 201).Key('a').Key('"').Type("Hi").Key(KEY_ENTER).Key('s').Wait(4).Key(KEY_ESC);
    ExitAnsweringNo(s);
    Outcome out = RunProgramOn(s);
    EXPECT_EQ(out.status, 0) << c.what;
    EXPECT_EQ(machine->console, c.message) << c.what;
    EXPECT_EQ(Exists("_BACKUP_.VTX"), c.message.empty()) << c.what;
    unlink("_BACKUP_.VTX");
  }
}

// ---- File names ----

TEST_F(RobustnessTest, LongCommandLinesNeitherOverflowNorOpenAnotherFile) {
  // Only the first 127 characters of the command line count, and only the
  // first 78 of a name reach the file system; nothing is read or written
  // beyond the 131 bytes of the name, whatever the length.
  for (size_t length : {77u, 78u, 79u, 126u, 127u, 128u, 131u, 132u, 300u, 5000u}) {
    for (const char* tail : {"", ".VTX"}) {
      ResetCircuit();
      const std::string name = std::string(length, 'n') + tail;
      Script s;
      s.Key('s').Wait(4).Key(KEY_ESC).Key(KEY_ESC);
      Outcome out = RunProgramOn(s, {name});
      EXPECT_EQ(out.status, 0) << length << tail;
      EXPECT_EQ(out.beeps, 1) << length << tail;  // no such file
      EXPECT_EQ(circuit.count, 0) << length << tail;
      EXPECT_EQ(Listing(), std::set<std::string>{"_BACKUP_.VTX"}) << length << tail;
      unlink("_BACKUP_.VTX");
    }
  }
  // Two words of 100 characters: joined, cut at 127, spaces removed.
  WriteFileBytes(std::string(77, 'a') + ".VTX", kExample);
  Outcome out = RunProgramOn(Script{}.Key(KEY_ESC), {std::string(77, 'a'), ".VTX" + std::string(100, 'b')});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(circuit.count, 0);  // "a...a.VTXbbb..." names another file
}

TEST_F(RobustnessTest, CommandLineNamesOpenOnlyTheFileTheyName) {
  mkdir("sub", 0755);
  struct Case {
    std::vector<std::string> args;
    std::string existing;  // a file holding the example circuit, "" none
    bool loaded;           // the example was loaded
    int beeps;
    std::string workFolder = ".";  // where the program works, and writes its backup
  } cases[] = {
      {{"my circuit"}, "mycircuit.VTX", true, 0},
      {{"my", "circuit"}, "mycircuit.VTX", true, 0},
      {{"*"}, "a.VTX", false, 1},
      {{"?.VTX"}, "a.VTX", false, 1},
      {{"[a].VTX"}, "a.VTX", false, 1},
      {{"sub/IN"}, "sub/IN.VTX", true, 0, "sub"},
      {{"sub/../UP.VTX"}, "UP.VTX", true, 0},
      {{"../UP"}, "UP.VTX", false, 0},  // starts with a full stop: nothing is loaded
      {{"\"Q'"}, "\"Q'.VTX", true, 0},
      {{"a|b"}, "a|b.VTX", true, 0},
      {{"line\nbreak"}, "line\nbreak.VTX", true, 0},
      {{"|touch PWNED"}, "", false, 1},
      {{"$(touch PWNED)"}, "", false, 1},
      {{"`touch PWNED`"}, "", false, 1},
      {{";touch", "PWNED;"}, "", false, 1},
      {{"x&&touch PWNED"}, "", false, 1},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    if (!c.existing.empty()) WriteFileBytes(c.existing, kExample);
    const std::set<std::string> before = Listing(), beforeSub = Listing("sub");
    ResetCircuit();
    Outcome out = RunProgramOn(Script{}.Key(KEY_ESC), c.args);
    EXPECT_EQ(out.status, 0) << label;
    EXPECT_EQ(out.beeps, c.beeps) << label;
    EXPECT_EQ(circuit.count, c.loaded ? 3 : 0) << label;
    if (!c.existing.empty()) {
      EXPECT_EQ(ReadFileBytes(c.existing), kExample) << label;
    }
    EXPECT_EQ(access((c.workFolder + "/_BACKUP_.VTX").c_str(), F_OK), 0) << label;
    unlink((c.workFolder + "/_BACKUP_.VTX").c_str());
    // Nothing else created, PWNED included.
    EXPECT_EQ(Listing(), before) << label;
    EXPECT_EQ(Listing("sub"), beforeSub) << label;
    if (!c.existing.empty()) unlink(c.existing.c_str());
  }
}

TEST_F(RobustnessTest, SaveAsCreatesOnlyTheFileItNames) {
  mkdir("sub", 0755);
  mkdir("DIR.VTX", 0755);
  struct Case {
    std::string typed;
    std::string created;  // "" = nothing
    int beeps;
  } cases[] = {
      {"a*b", "a*b.VTX", 0},
      {"|touch PWNED", "|touch PWNED.VTX", 0},
      {"$(touch PWNED)", "$(touch PWNED).VTX", 0},
      {"`touch PWNED`", "`touch PWNED`.VTX", 0},
      {"q\"'<>", "q\"'<>.VTX", 0},
      {"sub/IN", "sub/IN.VTX", 0},
      {"sub/../S", "S", 0},  // a full stop in the name: no extension added
      {"..", "", 0},           // starts with a full stop: the dialog was cancelled
      {"nosuch/X", "", 1},     // a folder that does not exist
      {"sub/.", "", 1},        // a folder
      {"DIR", "", 1},          // a folder once the extension is added
  };
  for (const Case& c : cases) {
    const std::set<std::string> before = Listing(), beforeSub = Listing("sub");
    Script s;
    s.Move(301, 201).Key('a').Wait(4);
    int beeps = 0;
    s.Call([&] { beeps = services.beepCount; });
    s.Key('s').Wait(4).Type(c.typed).Key(KEY_ENTER).Wait(8);
    s.Call([&] { beeps = services.beepCount - beeps; });
    s.Key(KEY_ESC).Key('n');
    Outcome out = RunProgramOn(s);
    EXPECT_EQ(out.status, 0) << c.typed;
    EXPECT_EQ(beeps, c.beeps) << c.typed;
    std::set<std::string> after = Listing(), afterSub = Listing("sub");
    after.erase("_BACKUP_.VTX");
    if (!c.created.empty()) {
      EXPECT_EQ(ReadFileBytes(c.created), "1\r\n1\t296\t192\t-1\t-1\t-1\r\n") << c.typed;
      const bool inSub = c.created.rfind("sub/", 0) == 0;
      (inSub ? afterSub : after).erase(inSub ? c.created.substr(4) : c.created);
      unlink(c.created.c_str());
    }
    EXPECT_EQ(after, before) << c.typed;  // no other file, no PWNED
    EXPECT_EQ(afterSub, beforeSub) << c.typed;
    unlink("_BACKUP_.VTX");
  }
}

}  // namespace
}  // namespace vtx::test
