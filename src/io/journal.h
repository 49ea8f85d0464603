// The recovery journal: every version the history records is also written
// to disk in the main-loop pass that records it, so a crash, a kill or a
// power cut costs at most the last second, and the next start offers the
// work back. One journal per user; each running program is a session in it.
//
// The journal never stops the program: when it cannot be opened or written,
// one line on standard error says so and the program runs without it.
//
// The desktop keeps it in SQLite (journal_sqlite.cpp); the browser page keeps
// it in IndexedDB (journal_web.cpp, and web/journal.js for the rules there),
// where each tab is a session. What both share is journal_shared.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/circuit.h"

namespace vtx {

// How long a session that nobody recovered is kept after it stopped.
constexpr int64_t JOURNAL_KEEP_SECONDS = 14 * 24 * 60 * 60;

// The journal's file: $XDG_STATE_HOME/voltarix/journal.sqlite, or under
// ~/.local/state when XDG_STATE_HOME is not set; "" when neither is known.
// In the browser, the name of its IndexedDB database.
std::string JournalPath();
// What the start's question calls a session: "session" on the desktop, "tab"
// in the browser.
const char* JournalSessionNoun();

// Opens the journal for a program that edits circuits (the desktop and the
// scripted program call it; in-process tests and tools that do not want
// one do not), and removes the sessions it has no more use for: those of
// this host that are too old, and those that stopped with nothing unsaved.
// False, after one line on standard error, when the program must run
// without it. (The browser's is opened by its page meanwhile: true there,
// and JournalOpen tells, waiting for the page the first time.)
bool OpenJournal();
// For vtxtool: reads the journal of this user without changing it. False
// with `error` when there is no journal or it cannot be read.
bool OpenJournalForReading(std::string& error);
// Closes it and forgets this program's session (the state back to the
// start, for tests).
void CloseJournal();
bool JournalOpen();

struct JournalSession {
  enum class State {
    RUNNING,    // its program is running on this host
    STOPPED,    // its program stopped without ending (a crash, a kill)
    UNSAVED,    // its program ended with changes that were not saved
    ELSEWHERE,  // a session of another host, still open there
  };
  int64_t id = 0;
  State state = State::RUNNING;
  std::string host;
  int64_t startedAt = 0;  // seconds since 1970
  int64_t stoppedAt = 0;  // when its last version was written, or it ended
  std::string folder;     // where its program worked
  std::string fileName;   // of the version on screen at the stop ('.': none)
  int parts = 0;          // rows of that version
  int steps = 0;          // versions kept in its history
  int present = 0;        // the place of the version on screen, 1 = the oldest
  bool modified = false;  // that version was not saved
};
// Every session kept, newest first. What the start offers are the STOPPED
// ones with `modified` set.
std::vector<JournalSession> JournalSessions();
const char* JournalStateName(JournalSession::State state);

// A session's history as it stood at its last write: the versions oldest
// first (at most HISTORY_STEPS + 1), the place of the one on screen (0 =
// the oldest), the table last loaded or saved, and `modified`.
struct JournalHistory {
  std::vector<UndoSnapshot> versions;
  int present = 0;
  UndoSnapshot saved{};
  Truth modified = FALSE_VALUE;
  std::string folder;
};
// False with `error` when there is no such session or it cannot be read
// whole (a damaged journal); rows that no circuit may hold count as damage.
bool ReadJournalSession(int64_t id, JournalHistory& out, std::string& error);

// A session the start takes up without asking, or 0: in the browser, the
// tab's own after Exit and "Start Voltarix again" (with its changes not
// saved; one whose circuit was saved is gone, and its file is opened). The
// desktop has none.
int64_t JournalSessionToResume();

// This program's session: begun once the main loop has its first version
// (taking over `recovered`, a session whose history was just restored, or
// 0), written at the end of every main-loop pass, ended when the program
// ends by itself. Each is a no-op without an open journal.
void BeginJournalSession(int64_t recovered);
void WriteJournal();
// Removed when the circuit on screen is saved, else kept as UNSAVED. Call
// before the exit's backup (which counts as a save of its own).
void EndJournalSession();

}  // namespace vtx
