// The program's entry and end.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vtx {

// Fills fileName from the command tail: all spaces removed, ".VTX" appended
// when there is no full stop.
void ParseCommandLine(const char* tail);
// Joins argv[1..] with single spaces, cut at 127 characters.
void JoinArguments(int argc, char** argv, char tail[128]);

// Decides the file to open at start from the arguments that are not options,
// and fills fileName. One argument that names an existing file is that file,
// byte for byte; otherwise the arguments form the command tail as above. A
// file in another folder makes that folder the current one when it is
// writable, so the file dialog, Save As and the backup work beside the file.
// Returns the path to open: "" for none.
std::string ChooseStartFile(int count, char* const* args);

// Runs the whole program on `platform` and returns its exit status. With
// `journal`, every version of the circuit is also kept in the recovery
// journal (src/io/journal.h), and the start offers what a stopped session
// left; the programs ask for it, tests that run the program in-process do not.
int RunProgram(int argc, char** argv, Platform& platform, bool journal = false);

// Logging out, a kill, or Ctrl+C in the terminal that started the program
// (SIGTERM, SIGHUP, SIGINT): the next poll saves the backup and ends the
// program, so the work is kept.
void CatchTerminationSignals();
// Writes the backup and ends the program (the termination-signal path).
void SaveBackupAndEnd();

}  // namespace vtx
