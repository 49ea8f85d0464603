// Loading a circuit the way the program does at start-up, on a machine that
// has no screen, no input and no sound.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "display/artwork.h"
#include "display/screen.h"
#include "io/circuit_check.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"
#include "analysis/session.h"

namespace vtx::analysis {

namespace {

// The pointer stands still, no key is ever typed, time does not pass and
// beeps are only counted: what the tool runs never waits for input.
class QuietPlatform : public Platform {
 public:
  bool PointerPresent() override { return true; }
  void SetDisplayMode(int) override {}
  void AttachView(const ScreenView*) override {}
  void Poll() override {}
  int PointerX() override { return x; }
  int PointerY() override { return y; }
  bool ButtonsHeld() override { return false; }
  void WarpPointer(int nx, int ny) override {
    x = nx;
    y = ny;
  }
  int TakeKey() override { return 0; }
  void WaitRetrace() override {}
  void Beep() override { ++beeps; }
  void ConsoleWrite(std::string_view text) override { console += text; }

  int beeps = 0;
  std::string console;

 private:
  int x = 0, y = 0;
};

QuietPlatform quiet;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads at most `limit` bytes; Failure (2) when the file holds more.
std::string ReadDescriptor(int fd, const std::string& path, size_t limit, const char* what) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure{STATUS_BAD_INPUT, path + ": cannot read: " + std::strerror(errno)};
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > limit)
      throw Failure{STATUS_BAD_INPUT, path + ": cannot read: more than " + std::to_string(limit >> 20) +
                                          " MiB, too large for " + what};
  }
}

const char* KindOfFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// A circuit file is a regular file: a pipe or a device could keep the
// reader waiting or feed it without end. The check comes before the file
// is opened (opening a FIFO waits for a writer, a socket cannot be opened)
// and again on what was opened.
void RequireRegular(const struct stat& st, const std::string& path) {
  if (S_ISDIR(st.st_mode)) throw Failure{STATUS_BAD_INPUT, path + ": cannot read: it is a folder"};
  if (!S_ISREG(st.st_mode))
    throw Failure{STATUS_BAD_INPUT, path + ": not a circuit file: it is " + KindOfFile(st.st_mode)};
}

int OpenForReading(const std::string& path, bool circuit) {
  // Names match without regard to case, as they do in the program, and are
  // otherwise taken as given: no blank removed, nothing cut.
  char resolved[PATH_MAX];
  ResolveFileName(path.c_str(), resolved, sizeof resolved);
  struct stat st;
  int error = stat(resolved, &st) == 0 ? 0 : errno;
  const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (error == ENOENT && circuit && !base.empty() && base.find('.') == std::string::npos) {
    // A circuit named without its extension, as the program accepts it.
    ResolveFileName((path + ".VTX").c_str(), resolved, sizeof resolved);
    if (stat(resolved, &st) == 0) error = 0;
  }
  if (error == 0 && circuit) RequireRegular(st, path);
  int fd = error == 0 ? open(resolved, O_RDONLY | O_CLOEXEC | (circuit ? O_NONBLOCK : 0)) : -1;
  if (fd < 0 && error == 0) error = errno;
  if (fd < 0) throw Failure{STATUS_BAD_INPUT, path + ": cannot read: " + std::strerror(error)};
  if (fstat(fd, &st) == 0 && (circuit || S_ISDIR(st.st_mode))) {
    try {
      RequireRegular(st, path);
    } catch (const Failure&) {
      close(fd);
      throw;
    }
  }
  return fd;
}

struct Descriptor {
  int fd;
  ~Descriptor() { close(fd); }
};

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  Descriptor file{OpenForReading(path, false)};
  return ReadDescriptor(file.fd, path, MAX_TABLE_FILE_BYTES, "an expected table");
}

void OpenCircuit(const std::string& path, const OpenOptions& options) {
  Descriptor file{OpenForReading(path, true)};
  const std::string bytes = ReadDescriptor(file.fd, path, MAX_CIRCUIT_FILE_BYTES, "a circuit file");
  std::vector<CircuitProblem> problems = CheckCircuitText(bytes);
  if (!problems.empty()) {
    std::string message;
    for (const CircuitProblem& p : problems)
      message += (message.empty() ? "" : "\n") + path + ":" + std::to_string(p.line) + ": " + p.message;
    throw Failure{STATUS_BAD_INPUT, message};
  }

  // The start-up sequence of the program, up to its main loop.
  quiet = QuietPlatform{};
  UsePlatform(&quiet);
  ResetProgramState();
  try {
    if (options.artwork) LoadArtwork();
  } catch (const ProgramEnd&) {
    throw Failure{STATUS_BAD_INPUT, "vtxtool: " + Trimmed(quiet.console) + " (looked in the current folder, " +
                                        "beside vtxtool and in " VOLTARIX_DATADIR ")"};
  }
  InitScreen();
  drawing.gridOn = options.grid ? TRUE_VALUE : FALSE_VALUE;
  circuit.count = 0;
  AnnounceEdit();
  circuit.modified = FALSE_VALUE;
  // LoadCircuit reads the very file just checked, through its open
  // descriptor: the path may be longer than the 78 characters the program
  // hands to the file system, or hold a comma, and the file cannot change
  // in between.
  const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(file.fd);
  if (access(viaDescriptor.c_str(), R_OK) == 0) {
    LoadCircuit(viaDescriptor.c_str());
  } else {
    LoadCircuit(path.c_str());
  }
  if (quiet.beeps != 0) throw Failure{STATUS_BAD_INPUT, path + ": the program could not load this file"};
  // The title shows the name as the program shows it when started in the
  // file's folder with this name.
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(BaseName(path).c_str(), clean);
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, clean, std::min<size_t>(std::strlen(clean), LOADED_NAME_MAX));

  if (!options.start) return;
  SetPointerXRange(0, 638);
  SetPointerPosition(50, 50);
  StartMainLoop();
  SetTerminationHandler(nullptr);  // no backup: the tool changes no circuit
}

}  // namespace vtx::analysis
