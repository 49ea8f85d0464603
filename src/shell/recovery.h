// Getting work back after a crash: at the start, the sessions of the
// journal that stopped without ending, with changes that were not saved, are
// offered one question each, newest first. Yes brings back the circuit, its
// name, its unsaved mark and its whole history with its place in it, and
// ends the questions (the program holds one circuit). No keeps the session
// for a later start and asks about the next one; Esc keeps them all and
// asks no more.
#pragma once
#include <cstdint>
#include <string>

#include "io/journal.h"

namespace vtx {

// Offers what there is to recover (or takes up the session the journal
// names to resume, without a question), then begins this program's session in
// the journal. Does nothing without an open journal.
void StartJournalSession();

// "Recover the circuit of the session that stopped at 14:32 (LAB3.VTX, 37
// parts)?" (`noun`: "session", or the browser's "tab"); the day is told when
// it is not `now`'s. Fits the Caution window.
std::string RecoveryQuestion(const JournalSession& session, int64_t now, const char* noun);

}  // namespace vtx
