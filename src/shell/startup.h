// The program's entry and end.
#pragma once

#include "platform/platform.h"

namespace vtx {

// Fills fileName from the command tail: all spaces removed, ".VTX" appended
// when there is no full stop.
void ParseCommandLine(const char* tail);
// Joins argv[1..] with single spaces, cut at 127 characters.
void JoinArguments(int argc, char** argv, char tail[128]);

// Runs the whole program on `platform` and returns its exit status.
int RunProgram(int argc, char** argv, Platform& platform);

// Writes the backup and ends the program (the termination-signal path).
void SaveBackupAndEnd();

}  // namespace vtx
