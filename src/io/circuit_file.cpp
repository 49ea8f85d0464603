#include "io/circuit_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/circuit.h"
#include "model/undo.h"
#include "platform/services.h"

namespace vtx {

namespace {
constexpr int END_OF_FILE = 0x1A;

int NextChar(std::FILE* f) {
  int c = std::getc(f);
  return c == EOF ? END_OF_FILE : c;
}

int NextCharSkippingUnderscores(std::FILE* f) {
  int c;
  do c = NextChar(f);
  while (c == '_');
  return c;
}

// Rows of a file before they are checked and taken into the circuit.
CircuitObject fileRows[MAX_OBJECTS];
int16_t keptIndex[MAX_OBJECTS];

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads n rows, then keeps those whose type is a real object type and turns
// every reference that does not name a kept, non-LABEL row of the same file
// into -1, so that no later drawing or evaluation follows a bad reference.
int ReadAndCheckRows(std::FILE* f, int n) {
  for (int i = 0; i < n; ++i) {
    CircuitObject& o = fileRows[i];
    o.type = ReadNumber(f);
    o.x = ReadNumber(f);
    o.y = ReadNumber(f);
    o.inputA = ReadNumber(f);
    o.inputB = ReadNumber(f);
    o.state = ReadNumber(f);
    // Any state but 0 is true: a hand-edited 1 must make a button that can
    // be switched off again (inverting 1 gives -2, still not false).
    if (o.type != LABEL && o.state != FALSE_VALUE) o.state = TRUE_VALUE;
    o.selected = FALSE_VALUE;
  }
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    bool valid = fileRows[i].type >= AND && fileRows[i].type <= LABEL;
    keptIndex[i] = valid ? static_cast<int16_t>(kept++) : -1;
  }
  auto remap = [&](int16_t ref) -> int16_t {
    if (ref < 0 || ref >= n || keptIndex[ref] < 0 || fileRows[ref].type == LABEL) return -1;
    return keptIndex[ref];
  };
  // Every reference is judged before any row moves: moving rows down over
  // dropped ones would make remap read another row's type.
  for (int i = 0; i < n; ++i) {
    CircuitObject& o = fileRows[i];
    if (keptIndex[i] < 0 || o.type == LABEL) continue;
    o.inputA = remap(o.inputA);
    o.inputB = remap(o.inputB);
  }
  for (int i = 0; i < n; ++i)
    if (keptIndex[i] >= 0) fileRows[keptIndex[i]] = fileRows[i];
  return kept;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void AppendNumber(std::string& out, int16_t value) {
  unsigned magnitude = static_cast<uint16_t>(value);
  if (value < 0) {
    out += '-';
    magnitude = static_cast<uint16_t>(-static_cast<int>(value));
  }
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) out += digits[--n];
}
}  // namespace

int16_t ReadNumber(std::FILE* f) {
  for (;;) {
    uint16_t value = 0;
    bool negative = false, anyDigit = false;
    int c = NextChar(f);
    if (c == '-') {
      negative = true;
      c = NextCharSkippingUnderscores(f);
    }
    for (;;) {
      if (c == END_OF_FILE) {
        int16_t v = static_cast<int16_t>(value);
        return negative ? static_cast<int16_t>(-v) : v;
      }
      if (c >= '0' && c <= '9') {
        anyDigit = true;
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = NextCharSkippingUnderscores(f);
        continue;
      }
      break;
    }
    if (anyDigit) {
      int16_t v = static_cast<int16_t>(value);
      return negative ? static_cast<int16_t>(-v) : v;
    }
  }
}

void WriteNumber(std::FILE* f, int16_t value) {
  std::string s;
  AppendNumber(s, value);
  std::fputs(s.c_str(), f);
}

void CleanFileName(const char* name, char out[PLATFORM_NAME_MAX + 1]) {
  while (*name == ' ') ++name;
  int n = 0;
  while (n < PLATFORM_NAME_MAX && name[n] != '\0' && name[n] != '\r' && name[n] != ',') {
    out[n] = name[n];
    ++n;
  }
  out[n] = '\0';
}

void ResolveFileName(const char* name, char* out, int outSize) {
  std::snprintf(out, outSize, "%s", name);
  struct stat st;
  if (name[0] == '\0' || lstat(name, &st) == 0) return;
  std::string path(name);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      std::string found = slash == std::string::npos ? std::string(e->d_name)
                                                     : path.substr(0, slash + 1) + e->d_name;
      std::snprintf(out, outSize, "%s", found.c_str());
      break;
    }
  }
  closedir(dir);
}

std::FILE* OpenCircuitFileForReading(const char* name) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  if (clean[0] == '\0') return nullptr;
  char path[PATH_MAX];
  ResolveFileName(clean, path, sizeof path);
  if (IsDirectory(path)) return nullptr;
  return std::fopen(path, "rb");
}

namespace {
// Reads an open circuit file into the table and closes it. A refused count
// changes nothing, the file name included: the name of a file that was not
// loaded must not become the name Save As offers to write over.
bool LoadOpenFile(std::FILE* f, const char* shownName, size_t keep) {
  services.ioErrorPending = false;  // a successful open discards an earlier error
  DeselectAll();
  int n = ReadNumber(f);
  if (n < 0 || n > MAX_OBJECTS) {
    Beep();
    std::fclose(f);
    return false;
  }
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, shownName, std::min(std::strlen(shownName), keep));
  int kept = ReadAndCheckRows(f, n);
  for (int i = 0; i < kept; ++i) {
    circuit.rows[i] = fileRows[i];
    circuit.previousState[i] = fileRows[i].state;
  }
  circuit.count = static_cast<int16_t>(kept);
  AnnounceEdit();
  std::fclose(f);
  circuit.modified = FALSE_VALUE;
  RememberSavedTable(fileName);
  return true;
}
}  // namespace

void LoadCircuit(const char* name) {
  std::FILE* f = OpenCircuitFileForReading(name);
  if (!f) {
    Beep();
    return;
  }
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  LoadOpenFile(f, clean, LOADED_NAME_MAX);
}

bool LoadCircuitFromPath(const char* path, const char* shownName) {
  std::FILE* f = IsDirectory(path) ? nullptr : std::fopen(path, "rb");
  if (!f) {
    Beep();
    return false;
  }
  return LoadOpenFile(f, shownName, FILE_NAME_SIZE);
}

bool InsertCircuit(const char* name) {
  std::FILE* f = OpenCircuitFileForReading(name);
  if (!f) {
    Beep();
    return false;
  }
  services.ioErrorPending = false;
  DeselectAll();
  int n = ReadNumber(f);
  if (n < 0 || circuit.count + n > MAX_OBJECTS) {
    Beep();
    std::fclose(f);
    return false;
  }
  int kept = ReadAndCheckRows(f, n);
  const int base = circuit.count;
  for (int i = 0; i < kept; ++i) {
    CircuitObject o = fileRows[i];
    if (o.type != LABEL) {
      if (o.inputA >= 0) o.inputA = static_cast<int16_t>(o.inputA + base);
      if (o.inputB >= 0) o.inputB = static_cast<int16_t>(o.inputB + base);
    }
    o.selected = TRUE_VALUE;
    circuit.rows[base + i] = o;
    circuit.previousState[base + i] = o.state;
  }
  circuit.count = static_cast<int16_t>(base + kept);
  AnnounceEdit();
  circuit.modified = TRUE_VALUE;
  std::fclose(f);
  return kept > 0;
}

// Saving never destroys the old file: the circuit goes to a temporary file in
// the same folder, every write and the close are checked, and only then is it
// renamed over the old name. A failure beeps and leaves `modified` set.
std::string CircuitFileText() {
  std::string bytes;
  bytes.reserve(16 + circuit.count * 40);
  AppendNumber(bytes, circuit.count);
  bytes += "\r\n";
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    const int16_t fields[6] = {o.type, o.x, o.y, o.inputA, o.inputB, o.state};
    for (int k = 0; k < 6; ++k) {
      if (k > 0) bytes += '\t';
      AppendNumber(bytes, fields[k]);
    }
    bytes += "\r\n";
  }
  return bytes;
}

bool SaveCircuit(const char* name, const char* previousName) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  char path[PATH_MAX];
  ResolveFileName(clean, path, sizeof path);
  std::string target(path);
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty() || IsDirectory(path)) {
    Beep();
    return false;
  }
  // The rename would replace a write-protected file as readily as any other
  // (it needs only the folder's permission): protection is the file's own.
  // Root passes every access check, so a file with no write bit at all
  // counts as protected too.
  struct stat target_st;
  if (stat(path, &target_st) == 0 && (access(path, W_OK) != 0 || (target_st.st_mode & 0222) == 0)) {
    services.ioErrorPending = true;
    Beep();
    return false;
  }
  std::string temp = folder + ".vtxsave-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    Beep();
    return false;
  }
  services.ioErrorPending = false;  // creating a file discards an earlier error
  struct stat old;
  mode_t mode;
  if (stat(path, &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);

  bool ok = WriteAll(fd, CircuitFileText());
  ok = (fsync(fd) == 0 || errno == EINVAL) && ok;
  ok = (close(fd) == 0) && ok;
  if (ok && previousName != nullptr && lstat(path, &old) == 0) {
    // The file about to be replaced is kept under `previousName`; without
    // it (say the name is a folder) the save goes on as it would anyway.
    char keep[PATH_MAX];
    ResolveFileName(previousName, keep, sizeof keep);
    if (!IsDirectory(keep)) std::rename(path, keep);
  }
  ok = ok && std::rename(temp.c_str(), path) == 0;
  if (!ok) {
    unlink(temp.c_str());
    services.ioErrorPending = true;
    Beep();
    return false;
  }
  circuit.modified = FALSE_VALUE;
  RememberSavedTable(clean);
  return true;
}

void SaveBackup() { SaveCircuit("_BACKUP_.VTX", "_BACKUP_.BAK"); }

}  // namespace vtx
