// Who and where the journal's sessions run: this host, this boot, a
// process's start time, and whether a folder lies on a network file system.
// A session names its program by host, boot, process id and the process's
// start time, so that a process id the system gave again to another program
// never makes a stopped session look alive.
#pragma once
#include <cstdint>
#include <string>

namespace vtx {

std::string ThisHost();
// This boot of the system ("" where the system does not tell).
std::string ThisBoot();
// When process `pid` started, in clock ticks since the boot; -1 when there
// is no such process.
int64_t ProcessStartTime(int64_t pid);
// The program of a session of this host still runs: same boot, and the
// process with its id started when the session's did.
bool ProcessIsRunning(const std::string& boot, int64_t pid, int64_t processStart);
// statfs's f_type of a file system shared over a network (NFS, SMB/CIFS, AFS,
// Coda, 9P, Ceph, Lustre, GPFS, GFS2, OCFS2), where SQLite's WAL mode, which
// needs every writer on one host, is not safe. FUSE is not among them: its
// type does not tell sshfs from a local file system in user space.
bool IsNetworkFileSystem(int64_t type);

}  // namespace vtx
