#include "io/journal_host.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <sstream>

namespace vtx {

std::string ThisHost() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string ThisBoot() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

int64_t ProcessStartTime(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (pid <= 0 || !std::getline(in, stat)) return -1;
  // The command name in parentheses may hold spaces and parentheses itself:
  // the fields are counted from the last ')'. After it come the state
  // (field 3) and so on; the start time is field 22.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n)
    if (!(fields >> field)) return -1;
  try {
    return std::stoll(field);
  } catch (...) {
    return -1;
  }
}

bool ProcessIsRunning(const std::string& boot, int64_t pid, int64_t processStart) {
  if (boot != ThisBoot()) return false;
  // Without /proc the process id alone must do: a live program is never
  // taken for a stopped one, at the price of a reused id keeping a stopped
  // session from being offered until the next boot.
  if (processStart < 0 || ProcessStartTime(getpid()) < 0) return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
  return ProcessStartTime(pid) == processStart;
}

bool IsNetworkFileSystem(int64_t type) {
  static const int64_t NETWORK_TYPES[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x5346414F,  // AFS
      0x6B414653,  // kAFS
      0x73757245,  // Coda
      0x01021997,  // 9P
      0x00C36400,  // Ceph
      0x0BD00BD0,  // Lustre
      0x47504653,  // GPFS
      0x01161970,  // GFS2
      0x7461636F,  // OCFS2
      0x564C,      // NCP
  };
  const int64_t t = type & 0xFFFFFFFF;  // f_type is signed on some systems
  for (int64_t n : NETWORK_TYPES)
    if (t == n) return true;
  return false;
}

}  // namespace vtx
