/*
 * Turns each Refusal reason into short words, records the latest one with a running count in the
 * shared services state, and beeps. WORDS holds, per reason, a form with '%' where the file, key
 * or destination goes and a form without a name. RefusalText falls back to the second when no name
 * is given or no named form exists. RefusalForError picks a reason from the errno of a failed
 * open, and KeyName supplies the name for NOT_A_COMMAND.
 */
#include "platform/refusal.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "model/circuit.h"
#include "platform/services.h"

namespace vtx {

namespace {

// Each reason's words: with the name in place of the "%", and without a
// name. Short, since a window title and a status line are narrow.
struct Words {
  Refusal why;
  // Null when the reason never names anything.
  const char* named;
  const char* unnamed;
};
const Words WORDS[] = {
    {Refusal::NOT_FOUND, "%: not found", "file not found"},
    {Refusal::NOT_FOUND_NEW, "%: not found, new circuit", "not found, new circuit"},
    {Refusal::CANNOT_READ, "cannot read %: no permission", "cannot read the file: no permission"},
    {Refusal::FOLDER, "%: a folder, not a circuit file", "a folder, not a circuit file"},
    {Refusal::DAMAGED, "%: damaged file", "damaged file"},
    {Refusal::CIRCUIT_FULL, nullptr, "circuit full"},  // with the number of parts, below
    {Refusal::NOTHING_SELECTED, nullptr, "nothing selected"},
    {Refusal::NOT_A_COMMAND, "%: not a command (h: help)", "not a command (h: help)"},
    {Refusal::NO_EARLIER, nullptr, "no earlier version"},
    {Refusal::NO_LATER, nullptr, "no later version"},
    {Refusal::READ_ONLY_FILE, "cannot write %: read-only file", "cannot write: read-only file"},
    {Refusal::READ_ONLY_FOLDER, "cannot write %: read-only folder", "cannot write: read-only folder"},
    {Refusal::DISK_FULL, "cannot write %: disk full", "cannot write: disk full"},
    {Refusal::NO_SUCH_FOLDER, "cannot write %: no such folder", "cannot write: no such folder"},
    {Refusal::CANNOT_WRITE, "cannot write %", "cannot write the file"},
    {Refusal::NOT_PRINTED, "cannot print to %", "cannot print"},
};

}  // namespace

std::string RefusalText(Refusal why, std::string_view name) {
  // Handled before the table so that the count follows MAX_OBJECTS.
  if (why == Refusal::CIRCUIT_FULL) return "circuit full (" + std::to_string(MAX_OBJECTS) + " parts)";
  for (const Words& w : WORDS) {
    if (w.why != why) continue;
    if (name.empty() || w.named == nullptr) return w.unnamed;
    const std::string named = w.named;
    const size_t at = named.find('%');
    // Each named form holds one '%', replaced by the name: NOT_FOUND with "LAB.VTX" gives
    // "LAB.VTX: not found".
    return named.substr(0, at) + std::string(name) + named.substr(at + 1);
  }
  // Reached only for a reason without an entry in WORDS.
  return "refused";
}

void Refuse(Refusal why, std::string_view name) {
  // snprintf cuts long words to fit the fixed buffer instead of overrunning it.
  std::snprintf(services.refusal, sizeof services.refusal, "%s", RefusalText(why, name).c_str());
  // The count shows a new refusal even when its words repeat the last one.
  ++services.refusals;
  Beep();
}

Refusal RefusalForError(int error, bool writing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      // The same errno reads as a missing folder when writing and as a missing file when reading.
      return writing ? Refusal::NO_SUCH_FOLDER : Refusal::NOT_FOUND;
    case EISDIR:
      return Refusal::FOLDER;
    case EACCES:
    case EPERM:
    case EROFS:
      return writing ? Refusal::READ_ONLY_FOLDER : Refusal::CANNOT_READ;
    case ENOSPC:
    case EDQUOT:
      return writing ? Refusal::DISK_FULL : Refusal::DAMAGED;
    default:
      // When reading, errors not listed above come out as DAMAGED.
      return writing ? Refusal::CANNOT_WRITE : Refusal::DAMAGED;
  }
}

std::string KeyName(KeyCode key) {
  // Printable characters other than space name themselves; codes 1..26 become Ctrl letters, 17
  // giving "Ctrl+Q", but Tab (9) is tested first so it is not "Ctrl+I".
  if (key > ' ' && key < 127) return std::string(1, static_cast<char>(key));
  if (key == ' ') return "Space";
  if (key == 9) return "Tab";
  if (key >= 1 && key <= 26) return std::string("Ctrl+") + static_cast<char>('A' + key - 1);
  // Keys without a character, by their negated scan codes.
  if (key <= -59 && key >= -68) return "F" + std::to_string(-58 - key);
  // F1..F10 come from -59..-68 just above (-58 - (-59) = 1); any code not listed here gets an
  // empty name.
  switch (key) {
    case -133: return "F11";
    case -134: return "F12";
    case -71: return "Home";
    case -79: return "End";
    case -73: return "Page Up";
    case -81: return "Page Down";
    case -15: return "Shift+Tab";
    default: return {};
  }
}

// These read what Refuse leaves in services.
uint32_t RefusalsMade() { return services.refusals; }

const char* LastRefusal() { return services.refusal; }

}  // namespace vtx
