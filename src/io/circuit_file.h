// Circuit files: plain text of decimal numbers, the object count on the first
// line and one TAB-separated line of six numbers per object, CR LF after
// every line. Load replaces the circuit, Insert appends to it, Save writes it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace vtx {

constexpr int FILE_NAME_SIZE = 131;        // 127 bytes of command tail + ".VTX"
constexpr int LOADED_NAME_MAX = 32;        // characters kept from a loaded name
constexpr int PLATFORM_NAME_MAX = 78;      // characters handed to the file system
// The current file, starting with '.' when there is none; one byte more than
// the longest name, so it always ends with a NUL.
extern char fileName[FILE_NAME_SIZE + 1];

void ResetFileName();

// Reading and writing of the numbers, on an open file. Past the end of the
// file (or on a read error) every character read is 0x1A.
int16_t ReadNumber(std::FILE* f);
void WriteNumber(std::FILE* f, int16_t value);

void LoadCircuit(const char* name);
bool InsertCircuit(const char* name);
void SaveCircuit(const char* name);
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
