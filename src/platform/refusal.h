// Why a command was refused. A refusal sounds the beep, as it always did,
// and leaves a short reason that the program shows for a few seconds where
// the user is looking: the desktop window's title (over the picture in full
// screen) or the browser page's status line. This is the one list of those
// reasons, for every platform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_table.h"

namespace vtx {

enum class Refusal {
  NOT_FOUND,          // "LAB.VTX: not found"
  NOT_FOUND_NEW,      // "LAB3.VTX: not found, new circuit": started on a name that is no file
  CANNOT_READ,        // "cannot read LAB.VTX: no permission"
  FOLDER,             // "LAB: a folder, not a circuit file"
  DAMAGED,            // "LAB.VTX: damaged file"
  CIRCUIT_FULL,       // "circuit full (500 parts)"
  NOTHING_SELECTED,   // "nothing selected"
  NOT_A_COMMAND,      // "k: not a command (h: help)"; the name is the key's
  NO_EARLIER,         // "no earlier version"
  NO_LATER,           // "no later version"
  READ_ONLY_FILE,     // "cannot write LAB.VTX: read-only file"
  READ_ONLY_FOLDER,   // "cannot write LAB.VTX: read-only folder"
  DISK_FULL,          // "cannot write LAB.VTX: disk full"
  NO_SUCH_FOLDER,     // "cannot write x/LAB.VTX: no such folder"
  CANNOT_WRITE,       // "cannot write LAB.VTX"
  NOT_PRINTED,        // "cannot print to /dev/usb/lp0"
};

// The reason in words; `name` is the file, key or destination it is about
// (the words do without one).
std::string RefusalText(Refusal why, std::string_view name = {});
// Beeps, and leaves the reason for the program to show.
void Refuse(Refusal why, std::string_view name = {});
// The refusal for a failed open (writing: creating or writing a file), from
// its errno.
Refusal RefusalForError(int error, bool writing);
// How a refusal names a key: "k", "Tab", "F3", "Ctrl+Q"; empty for keys
// without a plain name.
std::string KeyName(KeyCode key);

// Refusals since the program state was reset (the shell compares it), and
// the words of the last one.
uint32_t RefusalsMade();
const char* LastRefusal();

}  // namespace vtx
