#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/png_writer.h"
#include "shell/program.h"
#include "platform/services.h"

namespace vtx::test {

void ProgramTest::SetUp() {
  char buf[4096];
  // If getcwd fails, "." is kept, so the chdir in TearDown does nothing.
  oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
  Run(Script{});
  ResetProgramState();
  // Every test checks, at each evaluation, that the code it runs announces
  // every change it makes to the table.
  CheckEditAnnouncements(true);
}

void ProgramTest::TearDown() {
  // Tests, scenario runs and artwork loading may change the working folder; going back keeps the
  // next test's relative paths stable.
  if (!oldCwd.empty()) (void)chdir(oldCwd.c_str());
  if (!scratch.empty()) {
    std::error_code ec;
    // Owner permissions are added first so remove_all can enter folders a test made read-only. The
    // error_code forms report failure instead of throwing.
    std::filesystem::permissions(scratch, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(scratch, ec);
  }
  UsePlatform(nullptr);
}

HeadlessPlatform& ProgramTest::Run(Script script, int grace) {
  // Replacing the unique_ptr destroys the previous platform, so a reference returned by an earlier
  // Run is left dangling.
  machine = std::make_unique<HeadlessPlatform>(std::move(script), grace);
  machine->echoBeeps = false;
  machine->echoConsole = false;
  UsePlatform(machine.get());
  return *machine;
}

std::string ProgramTest::ScratchDir(bool enter) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/voltarix-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  EXPECT_NE(dir, nullptr);
  scratch = dir ? dir : "/tmp";
  if (enter) {
    EXPECT_EQ(chdir(scratch.c_str()), 0);
  }
  return scratch;
}

int ProgramTest::Beeps() const { return services.beepCount; }

// The arguments come in the order type, a, b, x, y, but the row stores them as type, x, y, a, b.
// previousState starts equal to state. AnnounceEdit is called to satisfy the announcement check
// turned on in SetUp. The new row's index is returned.
int Add(int type, int a, int b, int x, int y, int16_t state) {
  int i = circuit.count++;
  circuit.rows[i] = {static_cast<int16_t>(type), static_cast<int16_t>(x), static_cast<int16_t>(y),
                     static_cast<int16_t>(a), static_cast<int16_t>(b), state, FALSE_VALUE};
  circuit.previousState[i] = state;
  AnnounceEdit();
  return i;
}

void ChangeHistoryAtRandom(const std::function<int(int)>& pick) {
  // pick(n) chooses among n cases. Cases 0, 1 and 7 add a part, so additions are the most common,
  // and case 8 does nothing. Afterwards, RecordHistory runs unless pick(4) returns 0.
  switch (pick(9)) {
    case 0: case 1: case 7:  // a part added
      if (circuit.count < MAX_OBJECTS) Add(pick(2) ? AND : BUTTON, -1, -1, pick(600), pick(400));
      break;
    case 2:  // a part moved, selected, or a button clicked
      if (circuit.count > 0) {
        CircuitObject& o = circuit.rows[pick(circuit.count)];
        // A button's state is bitwise inverted, so 0 becomes -1 and -1 becomes 0; IsTrue treats
        // any nonzero state as true.
        if (o.type == BUTTON && pick(2)) o.state = static_cast<int16_t>(~o.state);
        else if (pick(2)) o.selected = o.selected ? FALSE_VALUE : TRUE_VALUE;
        else o.x = static_cast<int16_t>(pick(600));
        AnnounceEdit();
      }
      break;
    // Moves back or forward through the history by 1 to 3 steps.
    case 3: StepHistory(pick(2) ? -1 - pick(3) : 1 + pick(3)); break;
    case 4: RememberSavedTable(pick(2) ? "A.VTX" : "B.VTX"); circuit.modified = FALSE_VALUE; break;
    case 5: std::snprintf(fileName, sizeof fileName, "N%d.VTX", pick(5)); break;
    case 6: circuit.modified = pick(2) ? TRUE_VALUE : FALSE_VALUE; break;
    default: break;
  }
  if (pick(4) != 0) RecordHistory();
}

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool SetImmutable(const std::string& dir, bool on) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags are read, changed and written back, so only the immutable bit changes. The result is
  // false if the open or either ioctl fails, and the descriptor is closed on every path after a
  // successful open.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool IsTrue(int row) { return circuit.rows[row].state != 0; }

bool LoadArtworkOrStandInFont() {
  const std::string dir = VOLTARIX_BINARY_DIR;
  if (std::filesystem::exists(dir + "/VOLTARIX.BMP")) {
    // Loading the real artwork leaves the working folder at the build folder, which TearDown
    // restores.
    EXPECT_EQ(chdir(dir.c_str()), 0);
    LoadArtwork();
    return true;
  }
  std::memset(&artwork, 0, sizeof artwork);
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font.glyphs[c];
    g.width = GLYPH_WIDTH;
    g.height = GLYPH_HEIGHT;
    std::memset(g.pixels, 0, sizeof g.pixels);
    if (c == ' ') continue;
    for (int k = 0; k < 8; ++k)
      if (c & (1 << k)) g.pixels[(1 + k) * GLYPH_WIDTH + 1] = 15;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) g.pixels[y * GLYPH_WIDTH + 3] = 15;
  }
  return false;
}

void DumpScreenOnFailure(const std::string& name) {
  // Writes only when the current test has already failed. It saves the shown page as
  // failed-<name>.png in the build folder and adds a failure naming that path.
  if (!::testing::Test::HasFailure()) return;
  std::string path = std::string(VOLTARIX_BINARY_DIR) + "/failed-" + name + ".png";
  WritePagePng(path, screen.pages[screen.shownPage], screen.view);
  ADD_FAILURE() << "screen written to " << path;
}

}  // namespace vtx::test
