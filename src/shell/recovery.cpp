#include "shell/recovery.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "display/drawing.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/key_table.h"
#include "platform/refusal.h"
#include "platform/services.h"
#include "ui/dialogs.h"

namespace vtx {

namespace {

// The name as the question shows it: short enough that the question keeps
// to the window's four lines whatever the day and the number of parts.
constexpr size_t SHOWN_NAME_MAX = 14;

bool Recover(int64_t id) {
  JournalHistory h;
  std::string error;
  if (!ReadJournalSession(id, h, error)) {
    std::fprintf(stderr, "voltarix: cannot recover: %s\n", error.c_str());
    const std::string path = JournalPath();
    Refuse(Refusal::DAMAGED, path.substr(path.rfind('/') + 1));
    return false;
  }
  // The circuit's file lies in the folder the session worked in; a folder
  // that is gone or cannot be written is only remembered, as with a file
  // named on the command line.
  if (!h.folder.empty() && access(h.folder.c_str(), W_OK) == 0 && chdir(h.folder.c_str()) != 0)
    std::fprintf(stderr, "voltarix: cannot work in %s; saving here instead\n", h.folder.c_str());
  RestoreHistory(h.versions.data(), static_cast<int>(h.versions.size()), h.present, h.saved, h.modified);
  RememberRecoveredFile(h.saved);
  SaveUndo();  // Undo right after the recovery changes nothing, as after a start
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
  Evaluate();
  return true;
}

}  // namespace

std::string RecoveryQuestion(const JournalSession& session, int64_t now, const char* noun) {
  const time_t stopped = static_cast<time_t>(session.stoppedAt), today = static_cast<time_t>(now);
  tm at{}, nowTm{};
  localtime_r(&stopped, &at);
  localtime_r(&today, &nowTm);
  char when[40];
  if (at.tm_year == nowTm.tm_year && at.tm_yday == nowTm.tm_yday)
    std::strftime(when, sizeof when, "at %H:%M", &at);
  else
    std::strftime(when, sizeof when, "on %d %b at %H:%M", &at);
  const std::string name =
      session.fileName.empty() || session.fileName[0] == '.' ? "no name" : ShortenInMiddle(session.fileName, SHOWN_NAME_MAX);
  return "Recover the circuit of the " + std::string(noun) + " that stopped " + std::string(when) + " (" + name + ", " +
         std::to_string(session.parts) + (session.parts == 1 ? " part)?" : " parts)?");
}

void StartJournalSession() {
  if (!JournalOpen()) return;
  int64_t recovered = 0;
  bool asked = false;
  // The browser's tab started again after Exit takes up its own circuit:
  // there is nothing to ask.
  if (const int64_t own = JournalSessionToResume(); own != 0 && Recover(own)) {
    RedrawAll();
    BeginJournalSession(own);
    return;
  }
  for (const JournalSession& s : JournalSessions()) {
    if (s.state != JournalSession::State::STOPPED || !s.modified) continue;
    asked = true;
    const int answer = AskQuestion(RecoveryQuestion(s, static_cast<int64_t>(std::time(nullptr)), JournalSessionNoun()));
    if (answer == KEY_ESC) break;
    if (answer != 'y') continue;
    if (Recover(s.id)) recovered = s.id;
    break;
  }
  if (asked) RedrawAll();
  BeginJournalSession(recovered);
}

}  // namespace vtx
