// The browser has no recovery journal yet: its page keeps every circuit in
// the browser's storage when it is saved, but the versions in between are
// not kept (docs/web.md says so). Every call does nothing. The start does
// not say it on the console: the page counts every warning there as a fault.
#include "io/journal.h"

namespace vtx {

std::string JournalPath() { return {}; }

bool OpenJournal() { return false; }

bool OpenJournalForReading(std::string& error) {
  error = "no recovery journal in the browser yet";
  return false;
}

void CloseJournal() {}
bool JournalOpen() { return false; }

const char* JournalStateName(JournalSession::State) { return "none"; }
std::vector<JournalSession> JournalSessions() { return {}; }

bool ReadJournalSession(int64_t, JournalHistory&, std::string& error) {
  error = "no recovery journal in the browser yet";
  return false;
}

void BeginJournalSession(int64_t) {}
void WriteJournal() {}
void EndJournalSession() {}

}  // namespace vtx
