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

// ---- Saving: what a save would replace ----
//
// Every file loaded or saved is remembered under the name the program knows
// it by, with where it is and what it was like then (device, inode, size,
// modification time), so a save can tell whether it would replace the
// current file as the program last saw it, or something the user may not
// mean to lose. Every command that writes a circuit judges its target here.
enum class Replacing {
  NOTHING,  // no file there yet
  OWN,      // the current file, as the program last read or wrote it
  CHANGED,  // the current file, changed on disk since (another program saved it)
  DAMAGED,  // the current file, which could not be read whole
  OTHER,    // another existing file
};
struct SaveTarget {
  std::string path;       // where to write; a symbolic link is saved through
  std::string shownName;  // the file's name in its folder, for questions
  Replacing replacing = Replacing::NOTHING;
  bool usable = false;    // false: the name names nothing that can be written
};
// Save As: `name` as typed, in the working folder (matched without regard
// to case).
SaveTarget SaveTargetFor(const char* name);
// Save without a question for a name: the file the current name stands for.
// False when there is none to save to at once, and the user must choose a
// name: no current name, an empty circuit, a file read from another folder,
// a name the file system would be handed in another form, or one of the
// backups.
bool CurrentSaveTarget(SaveTarget& target);
// Writes the circuit to the target, which becomes the file known as
// `newName`. True when written; a target that is write-protected is never
// replaced. A failure beeps and leaves `modified` set.
bool SaveCircuitTo(const SaveTarget& target, const char* newName);
// Writes under `name` (clean-up and case matching as Save As) without asking.
bool SaveCircuit(const char* name);
// Forgets every file read or written (the program's start).
void ResetFileMemory();
// After a recovery: the saved table's file is known again when it still
// holds that table; when it holds something else, it counts as changed
// elsewhere, so the first save over it asks.
void RememberRecoveredFile(const UndoSnapshot& saved);

// The exit's save: _BACKUP_.VTX, keeping the one it replaces as _BACKUP_.BAK.
// False (after a beep, with the I/O error pending) when it was not written.
constexpr const char BACKUP_NAME[] = "_BACKUP_.VTX";
constexpr const char PREVIOUS_BACKUP_NAME[] = "_BACKUP_.BAK";
bool SaveBackup();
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
