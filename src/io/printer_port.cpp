#include "io/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtx {

namespace {

// The largest job is the laser page of 41631 bytes; the room is reserved once.
constexpr size_t JOB_CAPACITY = 48 * 1024;

struct PrinterPortState {
  uint8_t job[JOB_CAPACITY];
  size_t size;
  bool overflow;  // a byte did not fit: the job cannot be delivered whole
  std::string lastDestination;
  uint32_t delivered = 0;
};
PrinterPortState port;

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

bool Exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// A command that stops reading early must not end the program through
// SIGPIPE: the write then fails with EPIPE instead and the job is reported.
bool DeliverToCommand(const char* command) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  bool ok = false;
  if (std::FILE* pipe = popen(command, "w")) {
    std::fflush(pipe);
    ok = WriteAll(fileno(pipe), port.job, port.size);
    int status = pclose(pipe);
    ok = ok && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  sigaction(SIGPIPE, &old, nullptr);
  return ok;
}

bool DeliverToPath(const char* path) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, port.job, port.size);
  ok = (close(fd) == 0) && ok;
  return ok;
}

// PRINTnnn.PCL and PRINTnnn.PRN share one numbering, so the files of a
// session sort in the order they were printed whatever the printer kind.
// O_EXCL makes sure no existing file is ever written over, even one that
// appears between the look and the open.
bool DeliverToNewFile(const char* extension) {
  for (int n = 1; n <= PRINT_FILE_NUMBER_MAX; ++n) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "PRINT%03d", n);
    if (Exists(std::string(stem) + ".PCL") || Exists(std::string(stem) + ".PRN")) continue;
    std::string name = std::string(stem) + extension;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    port.lastDestination = name;
    bool ok = WriteAll(fd, port.job, port.size);
    ok = (close(fd) == 0) && ok;
    // A cut-off copy is of no use and would take the number of the retry.
    if (!ok) unlink(name.c_str());
    return ok;
  }
  return false;
}

}  // namespace

void ResetPrinterPort() {
  port.size = 0;
  port.overflow = false;
  port.lastDestination.clear();
  port.delivered = 0;
}

void BeginPrintJob() {
  port.size = 0;
  port.overflow = false;
}

void PrintByte(uint8_t byte) {
  if (port.size == JOB_CAPACITY) {
    port.overflow = true;
    return;
  }
  port.job[port.size++] = byte;
}

size_t PrintJobSize() { return port.size; }

const std::string& LastPrintDestination() { return port.lastDestination; }

std::string PrintDestinationName() {
  const std::string& to = port.lastDestination;
  return !to.empty() && to.front() == '|' ? to.substr(1) : to;
}

uint32_t PrintJobsDelivered() { return port.delivered; }

bool DeliverPrintJob(const char* extension) {
  bool ok = false;
  if (!port.overflow) {
    const char* destination = std::getenv(PRINTER_VARIABLE);
    if (destination && destination[0] == '|') {
      port.lastDestination = destination;
      ok = destination[1] != '\0' && DeliverToCommand(destination + 1);
    } else if (destination && destination[0] != '\0') {
      port.lastDestination = destination;
      ok = DeliverToPath(destination);
    } else {
      port.lastDestination.clear();
      ok = DeliverToNewFile(extension);
    }
  }
  port.size = 0;
  port.overflow = false;
  if (ok) ++port.delivered;
  return ok;
}

}  // namespace vtx
