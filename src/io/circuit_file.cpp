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
#include <vector>

#include "io/durable_file.h"
#include "model/circuit.h"
#include "model/undo.h"
#include "platform/refusal.h"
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

// Reads n rows, then keeps those whose type is a real object type and turns
// every reference that does not name a kept, non-LABEL row of the same file
// into -1, so that no later drawing or evaluation follows a bad reference.
// `damaged` tells whether a row was left out or a wire cleared: the circuit
// is then not what the file holds.
int ReadAndCheckRows(std::FILE* f, int n, bool& damaged) {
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
  damaged = kept < n;
  for (int i = 0; i < n; ++i) {
    CircuitObject& o = fileRows[i];
    if (keptIndex[i] < 0 || o.type == LABEL) continue;
    const int16_t a = remap(o.inputA), b = remap(o.inputB);
    if ((a < 0 && o.inputA != -1) || (b < 0 && o.inputB != -1)) damaged = true;
    o.inputA = a;
    o.inputB = b;
  }
  for (int i = 0; i < n; ++i)
    if (keptIndex[i] >= 0) fileRows[keptIndex[i]] = fileRows[i];
  return kept;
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


namespace {
// The path a name opens for reading, after clean-up and case-blind
// matching; empty when there is none to try.
std::string ReadingPath(const char* name) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  // errno tells the caller why there is none (the refusal's reason).
  errno = ENOENT;
  if (clean[0] == '\0') return {};
  char path[PATH_MAX];
  ResolveFileName(clean, path, sizeof path);
  errno = EISDIR;
  if (IsDirectory(path)) return {};
  errno = 0;
  return path;
}

// ---- The files the program has read or written, by the name it knows
// them under ----
//
// Each name the circuit was loaded or saved under (the undo and the history
// bring old names back) keeps where its file is and what the file was like
// then, so a save can tell the file it read from one that changed since, or
// from another file of the same name.
struct KnownFile {
  std::string name;      // as fileName holds it (possibly cut short)
  std::string path;      // absolute; a link is kept as a link
  std::string real;      // the file the path leads to, for comparing
  FileIdentity identity;  // as last read or written
  bool damaged = false;   // the load left rows out or cleared wires
  uint64_t used = 0;      // when last remembered, to let the oldest go
};
constexpr int KNOWN_FILES_MAX = HISTORY_STEPS + 8;  // every name the history can bring back
KnownFile knownFiles[KNOWN_FILES_MAX];
uint64_t rememberCount = 0;

std::string RealPathOf(const std::string& path) { return AbsolutePath(WriteTargetOf(path)); }

KnownFile* FindKnown(const char* name) {
  for (KnownFile& k : knownFiles)
    if (k.used != 0 && k.name == name) return &k;
  return nullptr;
}

void RememberFile(const char* name, const std::string& path, const FileIdentity& identity, bool damaged) {
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty()) return;
  const std::string real = RealPathOf(absolute);
  // Other names of the same file learn what it holds now, so that going
  // back to one of them does not take our own save for someone else's.
  for (KnownFile& k : knownFiles)
    if (k.used != 0 && k.real == real) {
      k.identity = identity;
      k.damaged = damaged;
    }
  KnownFile* slot = FindKnown(name);
  if (!slot) {
    slot = &knownFiles[0];
    for (KnownFile& k : knownFiles)
      if (k.used < slot->used) slot = &k;
  }
  *slot = KnownFile{name, absolute, real, identity, damaged, ++rememberCount};
}

bool IsBackupName(const std::string& path) {
  const std::string base = BaseNameOf(path);
  return strcasecmp(base.c_str(), BACKUP_NAME) == 0 || strcasecmp(base.c_str(), PREVIOUS_BACKUP_NAME) == 0;
}

// What saving to t.path would replace, judged against the current file.
void Judge(SaveTarget& t) {
  const std::string real = RealPathOf(t.path);
  const FileIdentity now = IdentityOf(real);
  if (!now.exists) {
    t.replacing = Replacing::NOTHING;
    return;
  }
  const KnownFile* current = FindKnown(fileName);
  if (!current || current->real != real)
    t.replacing = Replacing::OTHER;
  else if (!(now == current->identity))
    t.replacing = Replacing::CHANGED;
  else
    t.replacing = current->damaged ? Replacing::DAMAGED : Replacing::OWN;
}
}  // namespace

std::FILE* OpenCircuitFileForReading(const char* name) {
  const std::string path = ReadingPath(name);
  return path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
}

namespace {
// Reads an open circuit file into the table and closes it. A refused count
// changes nothing, the file name included: the name of a file that was not
// loaded must not become the name Save As offers to write over. A file that
// could not be read whole beeps and counts as changed from the start: what
// is on the screen is not what the file holds.
bool LoadOpenFile(std::FILE* f, const std::string& path, const char* shownName, size_t keep) {
  services.ioErrorPending = false;  // a successful open discards an earlier error
  const FileIdentity identity = IdentityOfOpenFile(fileno(f));
  DeselectAll();
  int n = ReadNumber(f);
  if (n < 0 || n > MAX_OBJECTS) {
    Refuse(Refusal::DAMAGED, shownName);
    std::fclose(f);
    return false;
  }
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, shownName, std::min(std::strlen(shownName), keep));
  bool damaged = false;
  int kept = ReadAndCheckRows(f, n, damaged);
  for (int i = 0; i < kept; ++i) {
    circuit.rows[i] = fileRows[i];
    circuit.previousState[i] = fileRows[i].state;
  }
  circuit.count = static_cast<int16_t>(kept);
  AnnounceEdit();
  std::fclose(f);
  circuit.modified = FALSE_VALUE;
  RememberSavedTable(fileName);
  RememberFile(fileName, path, identity, damaged);
  if (damaged) {
    Refuse(Refusal::DAMAGED, fileName);
    circuit.modified = TRUE_VALUE;
    circuit.saved.count = -1;  // no version of the circuit is what the file holds
  }
  return true;
}
}  // namespace

void LoadCircuit(const char* name, Refusal ifMissing) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  const std::string path = ReadingPath(name);
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) {
    const Refusal why = RefusalForError(errno, false);
    Refuse(why == Refusal::NOT_FOUND ? ifMissing : why, clean);
    return;
  }
  LoadOpenFile(f, path, clean, LOADED_NAME_MAX);
}

bool LoadCircuitFromPath(const char* path, const char* shownName) {
  errno = EISDIR;
  std::FILE* f = IsDirectory(path) ? nullptr : std::fopen(path, "rb");
  if (!f) {
    Refuse(RefusalForError(errno, false), shownName);
    return false;
  }
  return LoadOpenFile(f, path, shownName, FILE_NAME_SIZE);
}

bool InsertCircuit(const char* name) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  std::FILE* f = OpenCircuitFileForReading(name);
  if (!f) {
    Refuse(RefusalForError(errno, false), clean);
    return false;
  }
  services.ioErrorPending = false;
  DeselectAll();
  int n = ReadNumber(f);
  if (n < 0 || n > MAX_OBJECTS || circuit.count + n > MAX_OBJECTS) {
    Refuse(n < 0 || n > MAX_OBJECTS ? Refusal::DAMAGED : Refusal::CIRCUIT_FULL, clean);
    std::fclose(f);
    return false;
  }
  bool damaged = false;
  int kept = ReadAndCheckRows(f, n, damaged);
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

namespace {
std::string TableText(const CircuitObject* rows, int count) {
  std::string bytes;
  bytes.reserve(16 + static_cast<size_t>(count) * 40);
  AppendNumber(bytes, static_cast<int16_t>(count));
  bytes += "\r\n";
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = rows[i];
    const int16_t fields[6] = {o.type, o.x, o.y, o.inputA, o.inputB, o.state};
    for (int k = 0; k < 6; ++k) {
      if (k > 0) bytes += '\t';
      AppendNumber(bytes, fields[k]);
    }
    bytes += "\r\n";
  }
  return bytes;
}
}  // namespace

std::string CircuitFileText() { return TableText(circuit.rows, circuit.count); }

void RememberRecoveredFile(const UndoSnapshot& saved) {
  if (saved.count < 0 || saved.fileName[0] == '.' || saved.fileName[0] == '\0') return;
  char name[FILE_NAME_SIZE + 1] = {};
  std::memcpy(name, saved.fileName, FILE_NAME_SIZE);
  const std::string path = ReadingPath(name);
  if (path.empty()) return;
  FileIdentity identity = IdentityOf(path);
  if (!identity.exists) return;
  // The numbers as the loader reads them, so a file another program wrote
  // with other spacing still counts as holding the table.
  std::vector<int16_t> numbers;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    numbers.push_back(ReadNumber(f));
    if (numbers[0] == saved.count)
      for (int i = 0; i < 6 * saved.count; ++i) numbers.push_back(ReadNumber(f));
    std::fclose(f);
  }
  std::vector<int16_t> expected = {saved.count};
  for (int i = 0; i < saved.count; ++i) {
    const CircuitObject& o = saved.rows[i];
    expected.insert(expected.end(), {o.type, o.x, o.y, o.inputA, o.inputB, o.state});
  }
  // Another program's version: remembered as a state no file can have, so
  // the first save over it asks.
  if (numbers != expected) identity = FileIdentity{true};
  RememberFile(name, path, identity, false);
}

SaveTarget SaveTargetFor(const char* name) {
  SaveTarget t;
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  char path[PATH_MAX];
  ResolveFileName(clean, path, sizeof path);
  t.path = path;
  t.shownName = BaseNameOf(t.path);
  t.usable = !t.shownName.empty() && !IsDirectory(t.path);
  if (t.usable) Judge(t);
  return t;
}

bool CurrentSaveTarget(SaveTarget& t) {
  if (fileName[0] == '.' || circuit.count == 0) return false;
  if (const KnownFile* known = FindKnown(fileName)) {
    // Only a file of the working folder is saved under its bare name: one
    // read from elsewhere (a folder the program cannot write) is saved
    // where the user chooses.
    char here[PATH_MAX];
    if (realpath(".", here) == nullptr || FolderOf(known->path) != here) return false;
    t.path = known->path;
    t.shownName = BaseNameOf(t.path);
    t.usable = !IsDirectory(t.path);
    Judge(t);
  } else {
    // A name the file system would be handed in another form (cut short or
    // at a comma) is not saved under unseen.
    char clean[PLATFORM_NAME_MAX + 1];
    CleanFileName(fileName, clean);
    if (std::strcmp(clean, fileName) != 0) return false;
    t = SaveTargetFor(fileName);
  }
  // The backups are the exit's to replace.
  return t.usable && !IsBackupName(t.path);
}

bool SaveCircuitTo(const SaveTarget& t, const char* newName) {
  const std::string target = WriteTargetOf(t.path);
  // The rename would replace a write-protected file as readily as any other
  // (it needs only the folder's permission): protection is the file's own.
  if (!t.usable || IsDirectory(target) || IsWriteProtected(target)) {
    services.ioErrorPending = true;
    Refuse(t.usable && !IsDirectory(target) ? Refusal::READ_ONLY_FILE : Refusal::FOLDER, t.shownName);
    return false;
  }
  const WriteOutcome outcome = ReplaceFile(target, CircuitFileText());
  services.ioErrorPending = !outcome.ok;
  if (!outcome.ok) {
    Refuse(RefusalForError(outcome.error, true), t.shownName);
    return false;
  }
  const std::string name = newName;  // may be fileName itself
  circuit.modified = FALSE_VALUE;
  RememberSavedTable(name.c_str());
  RememberFile(name.c_str(), t.path, outcome.written, false);
  return true;
}

bool SaveCircuit(const char* name) {
  char clean[PLATFORM_NAME_MAX + 1];
  CleanFileName(name, clean);
  return SaveCircuitTo(SaveTargetFor(clean), clean);
}

// The exit's backup. It never changes what the program knows of the user's
// files, nor `modified`: the backup is no save of the user's. The lock
// spans the rotation and the rename, so two programs ending together (a
// logout) never interleave and each circuit ends in one of the two files.
bool SaveBackup() {
  const std::string text = CircuitFileText();
  WriteOutcome outcome;
  {
    FolderLock lock(".");
    char backup[PATH_MAX], previous[PATH_MAX];
    ResolveFileName(BACKUP_NAME, backup, sizeof backup);
    ResolveFileName(PREVIOUS_BACKUP_NAME, previous, sizeof previous);
    // A write-protected backup is the user's to keep: it stays, and the exit
    // says that no backup was written. A write-protected previous backup
    // stays too; the new backup is still written.
    if (!IsDirectory(backup) && !IsWriteProtected(backup))
      outcome = ReplaceFile(backup, text, IsWriteProtected(previous) ? nullptr : previous);
  }
  services.ioErrorPending = !outcome.ok;
  if (!outcome.ok) Beep();
  return outcome.ok;
}

void ResetFileMemory() {
  for (KnownFile& k : knownFiles) k = KnownFile{};
  rememberCount = 0;
}

}  // namespace vtx
