// Circuit files: plain text of decimal numbers, the object count on the first
// line and one TAB-separated line of six numbers per object, CR LF after
// every line. Load replaces the circuit, Insert appends to it, Save writes it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/circuit.h"
#include "platform/refusal.h"

namespace vtx {

constexpr int LOADED_NAME_MAX = 32;        // characters kept from a loaded name
constexpr int PLATFORM_NAME_MAX = 78;      // characters handed to the file system
// Reading and writing of the numbers, on an open file. Past the end of the
// file (or on a read error) every character read is 0x1A.
int16_t ReadNumber(std::FILE* f);
void WriteNumber(std::FILE* f, int16_t value);

// A file that cannot be read is refused with its reason; one that is not
// there, with `ifMissing`.
void LoadCircuit(const char* name, Refusal ifMissing = Refusal::NOT_FOUND);
// Loads the file at `path` exactly as given (no clean-up, no case matching);
// the file name becomes `shownName`, whole as far as the name's buffer
// holds it. False, after a beep, when nothing was
// loaded.
bool LoadCircuitFromPath(const char* path, const char* shownName);
bool InsertCircuit(const char* name);
// True when the file was written. A target that is write-protected is never
// replaced. With `previousName`, a file being replaced is first renamed to it.
bool SaveCircuit(const char* name, const char* previousName = nullptr);
// The exit's save: _BACKUP_.VTX, keeping the one it replaces as _BACKUP_.BAK.
void SaveBackup();
// The bytes SaveCircuit writes for the circuit as it is now.
std::string CircuitFileText();

// The name as handed to the file system: leading blanks skipped, ended at the
// first NUL, CR or comma or after 78 characters.
void CleanFileName(const char* name, char out[PLATFORM_NAME_MAX + 1]);
// The path to open for `name`: itself when it exists, else an entry of its
// folder whose name matches without regard to case, else itself.
void ResolveFileName(const char* name, char* out, int outSize);
// Opens for reading after clean-up and case-blind matching; nullptr on failure.
std::FILE* OpenCircuitFileForReading(const char* name);

}  // namespace vtx
