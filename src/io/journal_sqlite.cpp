// The recovery journal on the desktop: one SQLite database per user, in WAL
// mode with synchronous=FULL, so a commit is on the disk when it returns and
// a power cut never damages the file. This file is the only one that knows
// SQL.
//
// A session row holds who wrote it (host, boot, process id and the process's
// start time, which tell a live program from a reused process id), where it
// worked, the place of the version on screen, `modified`, and the table as
// last loaded or saved. Its versions are rows of their own, keyed by the
// serial the history gave them; each pass writes only the versions that are
// new or were rewritten, and deletes those the history dropped.
//
// For tests, VOLTARIX_JOURNAL_TRACE=FILE appends a line at the end of every
// main-loop pass whose history differs from the last line's: the place of
// the version on screen, the number of versions, and that version as its
// circuit file text would be (CR LF as '|', TAB as ','), taken from the
// history itself. A version whose line is there was recorded in a pass that
// ended.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/journal.h"
#include "io/journal_host.h"
#include "io/journal_shared.h"
#include "model/undo.h"

namespace vtx {

namespace {

constexpr int SCHEMA_VERSION = 1;
// A commit by another program of the same user can hold the lock for a few
// milliseconds; longer than this, the pass goes on and the next one tries.
constexpr int BUSY_WAIT_MS = 500;

const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS sessions("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " host TEXT NOT NULL, boot TEXT NOT NULL, pid INTEGER NOT NULL, process_start INTEGER NOT NULL,"
    " started INTEGER NOT NULL, written INTEGER NOT NULL, ended INTEGER,"
    " folder TEXT NOT NULL, present INTEGER NOT NULL DEFAULT 0, modified INTEGER NOT NULL DEFAULT 0,"
    " saved_name TEXT NOT NULL DEFAULT '', saved_rows BLOB NOT NULL DEFAULT x'0000000000000000');"
    "CREATE TABLE IF NOT EXISTS versions("
    " session INTEGER NOT NULL, serial INTEGER NOT NULL,"
    " file_name TEXT NOT NULL, rows BLOB NOT NULL,"
    " PRIMARY KEY(session, serial)) WITHOUT ROWID;";

struct Journal {
  sqlite3* db = nullptr;
  std::string path;
  bool forReading = false;
  int64_t session = 0;         // this program's row, 0 before its first write
  bool sessionWanted = false;  // BeginJournalSession was called
  int64_t replaces = 0;        // a recovered session, removed with the first write
  JournalMirror mirror;        // what the database holds of the history
  int trace = -1;
  std::string lastTrace;
  std::string failure;  // SQLite's words for the last failure
};
Journal journal;

void Say(const std::string& line) { std::fprintf(stderr, "voltarix: %s\n", line.c_str()); }

// ---- Statements --------------------------------------------------------------

std::string ErrorText() { return journal.db ? sqlite3_errmsg(journal.db) : "out of memory"; }

// Keeps the words of the last failure as it happens: later calls (a
// statement's clean-up, a rollback) may replace SQLite's.
int Note(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) journal.failure = ErrorText();
  return rc;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return stmt != nullptr; }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& text) {
    sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& bytes) {
    sqlite3_bind_blob(stmt, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return Note(stmt ? sqlite3_step(stmt) : SQLITE_ERROR); }
  void Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt, col); }
  bool Null(int col) const { return sqlite3_column_type(stmt, col) == SQLITE_NULL; }
  std::string Text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
             : std::string();
  }
  std::string Blob(int col) const {
    const void* b = sqlite3_column_blob(stmt, col);
    return b ? std::string(static_cast<const char*>(b), static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt = nullptr;
};

// Runs one statement that returns no rows; its SQLite result code.
int Run(const char* sql) { return Note(sqlite3_exec(journal.db, sql, nullptr, nullptr, nullptr)); }

int RunDone(Statement& s) {
  const int rc = s.Step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}


void Close() {
  if (journal.db) sqlite3_close_v2(journal.db);
  journal.db = nullptr;
}

// The program goes on without its journal from here.
void GiveUp(const std::string& why) {
  Say(why);
  Close();
}

// ---- Opening ---------------------------------------------------------------------

bool MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// WAL mode, every commit synced. "" when all is well, else why not.
std::string Configure() {
  sqlite3_busy_timeout(journal.db, BUSY_WAIT_MS);
  Statement mode(journal.db, "PRAGMA journal_mode=WAL");
  if (mode.Step() != SQLITE_ROW) return ErrorText();
  if (mode.Text(0) != "wal") return "it cannot be kept in WAL mode here";
  if (Run("PRAGMA synchronous=FULL") != SQLITE_OK || Run("PRAGMA journal_size_limit=4194304") != SQLITE_OK)
    return ErrorText();
  return "";
}

// The schema, made or checked. "" when all is well, else why not.
std::string PrepareSchema() {
  Statement version(journal.db, "PRAGMA user_version");
  if (version.Step() != SQLITE_ROW) return ErrorText();
  const int64_t have = version.Int(0);
  if (have > SCHEMA_VERSION) return "it was made by a newer Voltarix";
  if (have == SCHEMA_VERSION) return "";
  // A program killed while it made the journal leaves a file without one.
  if (journal.forReading) return have == 0 ? "no journal in " + journal.path + " yet" : "it is not a Voltarix journal";
  if (Run("BEGIN IMMEDIATE") != SQLITE_OK) return ErrorText();
  if (Run(SCHEMA) != SQLITE_OK || Run("PRAGMA user_version=1") != SQLITE_OK) {
    const std::string why = ErrorText();
    Run("ROLLBACK");
    return why;
  }
  return Run("COMMIT") == SQLITE_OK ? "" : ErrorText();
}

// Opens the database at JournalPath(); "" or why not.
std::string OpenDatabase(bool create) {
  journal.path = JournalPath();
  if (journal.path.empty()) return "neither XDG_STATE_HOME nor HOME is set";
  const std::string folder = journal.path.substr(0, journal.path.rfind('/'));
  if (create && !MakeFolders(folder)) return "cannot make " + folder + ": " + std::strerror(errno);
  struct statfs fs;
  if (statfs(folder.c_str(), &fs) == 0 && IsNetworkFileSystem(static_cast<int64_t>(fs.f_type)))
    return folder + " is on a network file system, where the journal cannot be kept safely";
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(journal.path.c_str(), &journal.db, flags, nullptr) != SQLITE_OK) {
    const std::string why = ErrorText();
    Close();
    return "cannot open " + journal.path + ": " + why;
  }
  if (!journal.forReading && sqlite3_db_readonly(journal.db, "main") == 1) {
    Close();
    return "cannot write " + journal.path;
  }
  if (std::string why = Configure(); !why.empty()) {
    Close();
    return "cannot use " + journal.path + ": " + why;
  }
  if (std::string why = PrepareSchema(); !why.empty()) {
    Close();
    return why.rfind("no journal", 0) == 0 ? why : "cannot use " + journal.path + ": " + why;
  }
  return "";
}

// ---- Sessions ----------------------------------------------------------------------

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

struct SessionRow {
  int64_t id;
  std::string host, boot;
  int64_t pid, processStart, started, written;
  bool ended;
  std::string folder;
  int64_t present;
  bool modified;
};

const char* const SESSION_COLUMNS =
    "id, host, boot, pid, process_start, started, written, ended IS NOT NULL, folder, present, modified";

SessionRow ReadSessionRow(const Statement& s) {
  return {s.Int(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4), s.Int(5), s.Int(6), s.Int(7) != 0,
          s.Text(8), s.Int(9), s.Int(10) != 0};
}

JournalSession::State StateOf(const SessionRow& r) {
  if (r.ended) return JournalSession::State::UNSAVED;
  if (r.host != ThisHost()) return JournalSession::State::ELSEWHERE;
  if (ProcessIsRunning(r.boot, r.pid, r.processStart)) return JournalSession::State::RUNNING;
  return JournalSession::State::STOPPED;
}

std::vector<SessionRow> AllSessions() {
  std::vector<SessionRow> rows;
  Statement s(journal.db, (std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions ORDER BY written DESC, id DESC").c_str());
  while (s.Step() == SQLITE_ROW) rows.push_back(ReadSessionRow(s));
  return rows;
}

void DeleteSession(int64_t id) {
  Statement v(journal.db, "DELETE FROM versions WHERE session = ?");
  RunDone(v.Bind(1, id));
  Statement s(journal.db, "DELETE FROM sessions WHERE id = ?");
  RunDone(s.Bind(1, id));
}

// This host's sessions that nobody will want: ended or stopped more than
// two weeks ago, and stopped ones with nothing unsaved (their circuit is in
// its file).
void RemoveSessionsOfNoUse() {
  if (Run("BEGIN IMMEDIATE") != SQLITE_OK) return;  // another program is at it; the next start does it
  const int64_t now = Now();
  for (const SessionRow& r : AllSessions()) {
    if (r.host != ThisHost()) continue;
    const JournalSession::State state = StateOf(r);
    if (state == JournalSession::State::RUNNING) continue;
    const bool old = now - r.written > JOURNAL_KEEP_SECONDS;
    if (old || (state == JournalSession::State::STOPPED && !r.modified)) DeleteSession(r.id);
  }
  if (Run("COMMIT") != SQLITE_OK) Run("ROLLBACK");
}

// ---- Writing -----------------------------------------------------------------------

std::string WorkingFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

int InsertSession() {
  Statement s(journal.db,
              "INSERT INTO sessions(host, boot, pid, process_start, started, written, folder)"
              " VALUES(?, ?, ?, ?, ?, ?, ?)");
  const int64_t now = Now();
  s.Bind(1, ThisHost()).Bind(2, ThisBoot()).Bind(3, static_cast<int64_t>(getpid()));
  s.Bind(4, ProcessStartTime(getpid())).Bind(5, now).Bind(6, now).Bind(7, WorkingFolder());
  const int rc = RunDone(s);
  if (rc == SQLITE_OK) journal.session = sqlite3_last_insert_rowid(journal.db);
  return rc;
}

// Writes what the history holds and the database does not, in one
// transaction. The mirror takes the pass only when the commit succeeded.
int WriteChanges(const JournalMirror::Pass& pass) {
  if (journal.replaces != 0) DeleteSession(journal.replaces);
  if (journal.session == 0)
    if (int rc = InsertSession(); rc != SQLITE_OK) return rc;
  Statement put(journal.db, "INSERT OR REPLACE INTO versions(session, serial, file_name, rows) VALUES(?, ?, ?, ?)");
  for (int p : pass.positions) {
    const HistoryEntry e = HistoryAt(p);
    put.Bind(1, journal.session).Bind(2, e.serial).Bind(3, std::string(e.version->fileName));
    put.BindBlob(4, EncodeJournalTable(*e.version));
    if (int rc = RunDone(put); rc != SQLITE_OK) return rc;
    put.Reset();
  }
  std::string kept;
  for (uint32_t serial : pass.kept) kept += (kept.empty() ? "" : ",") + std::to_string(serial);
  Statement drop(journal.db, ("DELETE FROM versions WHERE session = ? AND serial NOT IN (" + kept + ")").c_str());
  if (int rc = RunDone(drop.Bind(1, journal.session)); rc != SQLITE_OK) return rc;
  Statement session(journal.db,
                    pass.savedChanged ? "UPDATE sessions SET present = ?, modified = ?, written = ?, saved_name = ?,"
                                        " saved_rows = ? WHERE id = ?"
                                      : "UPDATE sessions SET present = ?, modified = ?, written = ? WHERE id = ?");
  session.Bind(1, HistoryAt(HistoryPresent()).serial).Bind(2, circuit.modified ? 1 : 0).Bind(3, Now());
  if (pass.savedChanged) {
    session.Bind(4, std::string(circuit.saved.fileName)).BindBlob(5, EncodeJournalTable(circuit.saved)).Bind(6, journal.session);
  } else {
    session.Bind(4, journal.session);
  }
  return RunDone(session);
}

void Sync() {
  const int begin = Run("BEGIN IMMEDIATE");
  if (begin == SQLITE_BUSY || begin == SQLITE_LOCKED) return;  // the next pass tries again
  const JournalMirror::Pass pass = journal.mirror.Plan();
  int rc = begin == SQLITE_OK ? WriteChanges(pass) : begin;
  if (rc == SQLITE_OK) rc = Run("COMMIT");
  if (rc != SQLITE_OK) {
    const std::string why = journal.failure;
    Run("ROLLBACK");
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return;
    GiveUp("the recovery journal stops: cannot write " + journal.path + ": " + why);
    return;
  }
  journal.replaces = 0;
  journal.mirror.Written();
}

// ---- The trace for tests ---------------------------------------------------------

void OpenTrace() {
  const char* path = std::getenv("VOLTARIX_JOURNAL_TRACE");
  if (path == nullptr || *path == '\0' || journal.trace >= 0) return;
  journal.trace = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// The version on screen as the history holds it (not the circuit, which a
// gesture in progress may have changed without recording it yet).
void TraceHistory() {
  const UndoSnapshot& v = *HistoryAt(HistoryPresent()).version;
  std::string line = std::to_string(HistoryPresent() + 1) + "/" + std::to_string(HistoryLength()) + " " +
                     std::to_string(v.count) + "|";
  for (int i = 0; i < v.count; ++i) {
    const CircuitObject& o = v.rows[i];
    line += std::to_string(o.type) + "," + std::to_string(o.x) + "," + std::to_string(o.y) + "," +
            std::to_string(o.inputA) + "," + std::to_string(o.inputB) + "," + std::to_string(o.state) + "|";
  }
  if (line == journal.lastTrace) return;
  journal.lastTrace = line;
  line += '\n';
  if (write(journal.trace, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    Say("cannot write the journal trace");
    close(journal.trace);
    journal.trace = -1;
  }
}

}  // namespace

// ---- The interface -------------------------------------------------------------------

std::string JournalPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is to be ignored, as desktops do.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/voltarix/journal.sqlite";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/voltarix/journal.sqlite";
  return {};
}

const char* JournalSessionNoun() { return "session"; }

int64_t JournalSessionToResume() { return 0; }

bool OpenJournal() {
  CloseJournal();
  if (std::string why = OpenDatabase(true); !why.empty()) {
    Say("no recovery journal: " + why);
    return false;
  }
  RemoveSessionsOfNoUse();
  return true;
}

bool OpenJournalForReading(std::string& error) {
  CloseJournal();
  journal.forReading = true;
  const std::string path = JournalPath();
  struct stat st;
  if (!path.empty() && stat(path.c_str(), &st) != 0) {
    error = "no journal at " + path;
    return false;
  }
  error = OpenDatabase(false);
  return error.empty();
}

void CloseJournal() {
  Close();
  if (journal.trace >= 0) close(journal.trace);
  journal = Journal{};
}

bool JournalOpen() { return journal.db != nullptr; }

std::vector<JournalSession> JournalSessions() {
  std::vector<JournalSession> out;
  if (!journal.db) return out;
  for (const SessionRow& r : AllSessions()) {
    JournalSession s;
    s.id = r.id;
    s.state = StateOf(r);
    s.host = r.host;
    s.startedAt = r.started;
    s.stoppedAt = r.written;
    s.folder = r.folder;
    s.modified = r.modified;
    Statement c(journal.db, "SELECT COUNT(*), SUM(serial <= ?) FROM versions WHERE session = ?");
    if (c.Bind(1, r.present).Bind(2, r.id).Step() == SQLITE_ROW) {
      s.steps = static_cast<int>(c.Int(0));
      s.present = static_cast<int>(c.Int(1));
    }
    Statement p(journal.db, "SELECT file_name, length(rows) FROM versions WHERE session = ? AND serial = ?");
    if (p.Bind(1, r.id).Bind(2, r.present).Step() == SQLITE_ROW) {
      s.fileName = p.Text(0);
      s.parts = JournalTableParts(static_cast<size_t>(p.Int(1)));
    }
    if (s.steps > 0) out.push_back(s);  // a session dies with its first write, or has one
  }
  return out;
}

bool ReadJournalSession(int64_t id, JournalHistory& out, std::string& error) {
  out = JournalHistory{};
  if (!journal.db) {
    error = "no journal";
    return false;
  }
  Statement s(journal.db, (std::string("SELECT ") + SESSION_COLUMNS + ", saved_name, saved_rows FROM sessions WHERE id = ?").c_str());
  if (s.Bind(1, id).Step() != SQLITE_ROW) {
    error = "no session " + std::to_string(id) + " in " + journal.path;
    return false;
  }
  const SessionRow row = ReadSessionRow(s);
  out.folder = row.folder;
  out.modified = row.modified ? TRUE_VALUE : FALSE_VALUE;
  const std::string damaged = "session " + std::to_string(id) + " in " + journal.path + " is damaged";
  if (!DecodeJournalTable(s.Blob(12), s.Text(11), out.saved)) {
    error = damaged;
    return false;
  }
  Statement v(journal.db, "SELECT serial, file_name, rows FROM versions WHERE session = ? ORDER BY serial");
  v.Bind(1, id);
  out.present = -1;
  int rc;
  while ((rc = v.Step()) == SQLITE_ROW) {
    if (out.versions.size() > static_cast<size_t>(HISTORY_STEPS)) {
      error = damaged;
      return false;
    }
    out.versions.emplace_back();
    if (!DecodeJournalTable(v.Blob(2), v.Text(1), out.versions.back())) {
      error = damaged;
      return false;
    }
    if (v.Int(0) == row.present) out.present = static_cast<int>(out.versions.size()) - 1;
  }
  if (rc != SQLITE_DONE) {
    error = "cannot read " + journal.path + ": " + ErrorText();
    return false;
  }
  if (out.versions.empty() || out.present < 0) {
    error = damaged;
    return false;
  }
  return true;
}

void BeginJournalSession(int64_t recovered) {
  if (!journal.db || journal.forReading) return;
  journal.sessionWanted = true;
  journal.session = 0;  // a row of its own, made with the first write
  journal.replaces = recovered;
  journal.mirror.Forget();
  OpenTrace();
  WriteJournal();
}

void WriteJournal() {
  if (!journal.sessionWanted) return;
  if (journal.db && journal.mirror.Due()) Sync();
  if (journal.trace >= 0) TraceHistory();
}

void EndJournalSession() {
  if (!journal.db || journal.session == 0) return;
  if (!circuit.modified) {
    if (Run("BEGIN IMMEDIATE") == SQLITE_OK) {
      DeleteSession(journal.session);
      if (Run("COMMIT") != SQLITE_OK) Run("ROLLBACK");
    }
  } else {
    WriteJournal();  // the version on screen, if a command changed it since the pass
    Statement s(journal.db, "UPDATE sessions SET ended = ?, written = ? WHERE id = ?");
    RunDone(s.Bind(1, Now()).Bind(2, Now()).Bind(3, journal.session));
  }
  journal.session = 0;
  journal.sessionWanted = false;
}

}  // namespace vtx
