// Writing a file so that nothing the user had is lost on the way: the new
// bytes go to a temporary file beside the target, are synced, and only then
// renamed over it, and the folder is synced after the rename, so a save that
// has returned survives a power cut. The circuit files, the backup and every
// file vtxtool writes go through here.
//
// Plain POSIX (stat, rename, fsync, flock), which the browser build's file
// system offers too.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vtx {

// What tells one state of a file from another: a save by anyone else (even
// one that renames a new file into place) changes at least one of these.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at `path`, following symbolic links.
FileIdentity IdentityOf(const std::string& path);
FileIdentity IdentityOfOpenFile(int fd);

bool IsDirectory(const std::string& path);
// The folder part of a path ("." for a bare name, "/" for the root), and the
// rest.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
// The absolute form of `path`: its folder with every link and "." or ".."
// resolved, then its own name, which is kept as it is even when it is a
// link. Empty when the folder does not exist.
std::string AbsolutePath(const std::string& path);
// The file that writing to `path` must replace: the target of a symbolic
// link (followed to its end, even when the end does not exist yet), so the
// link stays a link; `path` itself otherwise.
std::string WriteTargetOf(const std::string& path);

// Protected against writing for this user. Root passes every access check,
// so a file with no write bit at all counts as protected for root too.
bool IsWriteProtected(const std::string& path);

struct WriteOutcome {
  bool ok = false;
  int error = 0;          // errno of the step that failed
  FileIdentity written;   // the new file, when ok
};
// Replaces the file at `target` (a path from WriteTargetOf) with `bytes`.
// The temporary file keeps the old file's permissions (else the umask's).
// With `keepOldAs` (a path in the same folder), an old file is first
// renamed to that name. On failure nothing at `target` has changed and no
// temporary file is left.
WriteOutcome ReplaceFile(const std::string& target, const std::string& bytes, const char* keepOldAs = nullptr);

// Syncs a folder's entries to the disk (after a rename in it).
void SyncFolder(const std::string& folder);

// The prefix of the temporary files, and the name a temporary file left by
// process `pid` of host `host` would start with. Tests use it.
constexpr const char TEMPORARY_PREFIX[] = ".vtxsave-";
std::string TemporaryNameStart(const std::string& host, long pid);
// Removes the temporary files in `folder` that a save of this host left
// when it was killed: those whose writer is no longer running. Another
// running program's save in progress is never touched, nor the files of
// other hosts (whose processes cannot be seen from here).
void RemoveStaleTemporaries(const std::string& folder);

// Holds an exclusive lock (flock) on the lock file of a folder while it
// lives, so that two programs rotating the same files (two exits at one
// logout) take turns. The file exists only while it is held. Without one (a
// read-only folder) it holds nothing: the writes then fail on their own.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::string path;
  int fd = -1;
};
constexpr const char LOCK_FILE_NAME[] = ".voltarix.lock";

}  // namespace vtx
