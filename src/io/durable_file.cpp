#include "io/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/services.h"

namespace vtx {

namespace {

FileIdentity IdentityFromStat(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// This machine's name as it stands in a temporary file's name: characters
// that could not stand there become '_'.
std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host;
  for (const char* c = name; *c != '\0' && host.size() < 64; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '.' || *c == '_' || *c == '-';
    host += plain ? *c : '_';
  }
  return host;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether the process that wrote a temporary file is gone. Our own process
// has written none yet when the program starts, so a file with our number
// is another's that ended long ago.
bool WriterIsGone(long pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<long>(getpid())) return true;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return IdentityFromStat(st);
}

FileIdentity IdentityOfOpenFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {};
  return IdentityFromStat(st);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AbsolutePath(const std::string& path) {
  char folder[PATH_MAX];
  if (realpath(FolderOf(path).c_str(), folder) == nullptr) return {};
  const std::string base = BaseNameOf(path);
  const std::string root(folder);
  return root == "/" ? "/" + base : root + "/" + base;
}

std::string WriteTargetOf(const std::string& path) {
  std::string at = path;
  // As many links as the system itself follows.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char link[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n <= 0) return at;
    link[n] = '\0';
    at = link[0] == '/' ? std::string(link) : FolderOf(at) + "/" + link;
  }
  return at;
}

bool IsWriteProtected(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

std::string TemporaryNameStart(const std::string& host, long pid) {
  return std::string(TEMPORARY_PREFIX) + host + "-" + std::to_string(pid) + "-";
}

WriteOutcome ReplaceFile(const std::string& target, const std::string& bytes, const char* keepOldAs) {
  WriteOutcome out;
  const std::string folder = FolderOf(target);
  std::string temporary = folder + "/" + TemporaryNameStart(HostName(), static_cast<long>(getpid())) + "XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  mode_t mode;
  struct stat old;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);

  bool ok = WriteAll(fd, bytes);
  int error = ok ? 0 : errno;
  // A file system that cannot sync (EINVAL) has nothing more to write out.
  if (ok && fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    error = errno;
  }
  struct stat written;
  if (ok && fstat(fd, &written) == 0) out.written = IdentityFromStat(written);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // A machine that keeps its files elsewhere too (the browser, in
  // IndexedDB) keeps the new contents before they replace the old file; when
  // it cannot, nothing is replaced.
  if (ok && !KeepBeforeReplacing(target, temporary)) {
    ok = false;
    error = EIO;
  }
  if (ok && keepOldAs != nullptr && lstat(target.c_str(), &old) == 0 && !IsDirectory(keepOldAs))
    std::rename(target.c_str(), keepOldAs);  // without it the save goes on as it would anyway
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    out.error = error;
    out.written = {};
    return out;
  }
  SyncFolder(folder);
  // As the file system reports the file in its place (the browser's may
  // give it other times there), unless someone else's file took it already.
  const FileIdentity placed = IdentityOf(target);
  if (placed.exists && placed.device == out.written.device && placed.inode == out.written.inode) out.written = placed;
  out.ok = true;
  return out;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string host = HostName();
  const std::string prefix = TEMPORARY_PREFIX;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // .vtxsave-HOST-PID-XXXXXX: the host may hold '-' itself, the rest not.
    const size_t suffix = name.rfind('-');
    if (suffix == std::string::npos || suffix <= prefix.size() || name.size() - suffix - 1 != 6) continue;
    const size_t pidStart = name.rfind('-', suffix - 1);
    if (pidStart == std::string::npos || pidStart < prefix.size()) continue;
    const std::string pidText = name.substr(pidStart + 1, suffix - pidStart - 1);
    if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (name.substr(prefix.size(), pidStart - prefix.size()) != host) continue;
    if (!WriterIsGone(std::strtol(pidText.c_str(), nullptr, 10))) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  closedir(dir);
}

FolderLock::FolderLock(const std::string& folder) : path(folder + "/" + LOCK_FILE_NAME) {
  // The holder removes the lock file before it lets go, so none is left in
  // the user's folder. A waiter that then gets the lock holds it on a file
  // that is gone (or replaced by a newer waiter's): it starts again.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;  // a folder we cannot write: the writes fail on their own
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) break;  // a file system without locks: nothing to hold
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return;
    close(fd);
  }
  if (fd >= 0) close(fd);
  fd = -1;
}

FolderLock::~FolderLock() {
  if (fd < 0) return;
  unlink(path.c_str());
  close(fd);  // closing lets the lock go
}

}  // namespace vtx
