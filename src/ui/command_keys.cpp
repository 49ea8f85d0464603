#include "ui/command_keys.h"

#include <strings.h>

#include <cstring>

#include "display/drawing.h"
#include "io/circuit_file.h"
#include "io/journal.h"
#include "ui/file_name_dialog.h"
#include "ui/printing.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/refusal.h"
#include "platform/services.h"
#include "ui/dialogs.h"
#include "ui/editing.h"
#include "ui/help_about.h"

namespace vtx {

namespace {
void SetClockRate(int digit) {
  SetClockPeriod(static_cast<int16_t>(digit * digit));
  if (TickClocks()) RedrawAll();
}

// Back (-1) or forward (+1) through the history of the circuit's versions.
void StepThroughHistory(int by) {
  RecordHistory();  // a gesture still held is the present version
  if (!StepHistory(by)) {
    Refuse(by < 0 ? Refusal::NO_EARLIER : Refusal::NO_LATER);
    return;
  }
  AnnounceRenumbering();
  Evaluate();
  RedrawAll();
}

// A save asks before it replaces what the user may not mean to lose: the
// file changed on disk since the program read or wrote it, a file it could
// not read whole, or another existing file. True to go on.
bool MayReplace(const SaveTarget& t) {
  const char* why;
  switch (t.replacing) {
    case Replacing::CHANGED: why = " was changed elsewhere since it was loaded. Replace it?"; break;
    case Replacing::DAMAGED: why = " could not be read whole. Replace it?"; break;
    case Replacing::OTHER: why = " already exists. Replace it?"; break;
    default: return true;
  }
  const bool yes = AskQuestion(t.shownName + why) == 'y';
  RedrawAll();
  return yes;
}

// Saves the current file at once; where there is none to save to without a
// name (see CurrentSaveTarget), it asks as Save As does, so nothing is
// written under a name the user did not see.
void QuickSave() {
  SaveTarget target;
  if (!CurrentSaveTarget(target)) {
    SaveAs();
    RedrawAll();
    return;
  }
  if (MayReplace(target)) SaveCircuitTo(target, fileName);  // a failure beeps and leaves `modified` set
}
}  // namespace

void HandleKey() {
  const int x = PointerX(), y = PointerY();
  const KeyCode key = ReadKey();
  switch (key) {
    case KEY_UP: SetPointerPosition(x, y - 4); break;
    case KEY_DOWN: SetPointerPosition(x, y + 4); break;
    case KEY_LEFT: SetPointerPosition(x - 4, y); break;
    case KEY_RIGHT: SetPointerPosition(x + 4, y); break;
    case 'p': case 'P': PrintScreen(); RedrawAll(); break;
    case 'h': case 'H': case KEY_F1: ShowHelp(); RedrawAll(); break;
    case '?': case KEY_F2: ShowAbout(); RedrawAll(); break;
    case 's': case 'S': SaveAs(); RedrawAll(); break;
    case 'l': case 'L': LoadCommand(); break;
    case 'i': case 'I': case KEY_INSERT: InsertCommand(x, y); break;
    case 'K': KillAll(); break;
    case 'a': case 'A': AddPart(AND); break;
    case 'o': case 'O': AddPart(OR); break;
    case 'n': AddPart(NOT); break;
    case 'N': AddPart(NOT_DEMORGAN); break;
    case 'b': case 'B': AddPart(BUTTON); break;
    case 'd': AddPart(NAND); break;
    case 'D': AddPart(NAND_DEMORGAN); break;
    case 'r': AddPart(NOR); break;
    case 'R': AddPart(NOR_DEMORGAN); break;
    case 'x': case 'X': AddPart(XOR); break;
    case 'q': case 'Q': AddPart(LATCH); break;
    case 'f': case 'F': AddPart(FLIP_FLOP); break;
    case 'e': case 'E': AddPart(NODE); break;
    case 'c': case 'C': AddPart(CLOCK); break;
    case 't': case 'T': AddPart(TERMINAL); break;
    case '"': AddLabel(); break;
    case 'g': case 'G': ToggleGrid(); break;
    case 'm': case 'M': ConvertDeMorgan(); break;
    case 'v': case 'V': InvertSelection(); break;
    case KEY_DELETE: case KEY_BACKSPACE: case KEY_CTRL_X: DeleteObjects(); break;
    case KEY_ENTER: case KEY_CTRL_V: DuplicateSelection(); break;
    case 'u': case 'U':
      AnnounceRenumbering();
      SwapUndo();
      RedrawAll();
      break;
    case KEY_CTRL_Z: StepThroughHistory(-1); break;
    case KEY_CTRL_Y: StepThroughHistory(+1); break;
    case KEY_CTRL_S: QuickSave(); break;
    case KEY_ESC: case KEY_CTRL_C: ExitProgram(); break;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      SetClockRate(key - '0');
      break;
    default: Refuse(Refusal::NOT_A_COMMAND, KeyName(key)); break;
  }
}

bool ConfirmSaveChanges() {
  if (!circuit.modified) return true;
  switch (AskSaveChanges()) {
    case 'n': return true;
    case 'y': return SaveAs();  // a save that failed or was cancelled stops the command
    default: return false;  // Esc: abandon the command
  }
}

namespace {
// What Save As offers, so that Enter saves over the file being worked on:
// the current name up to its full stop when Enter adds back just the ".VTX"
// it ends with, else the whole name (Enter would turn "lab.abc" into
// "lab.VTX", and leaves "v1.2" without the ".vtx" of "v1.2.vtx": other
// files). Nothing when saving the name would shorten it: a comma ends a
// name, and leading blanks are dropped.
void OfferedName(char out[FILE_NAME_SIZE + 1]) {
  std::memset(out, 0, FILE_NAME_SIZE + 1);
  if (fileName[0] == '.' || fileName[0] == ' ' || std::strchr(fileName, ',') != nullptr) return;
  // The backups are the exit's: Enter must not save into one by habit.
  if (strcasecmp(fileName, BACKUP_NAME) == 0 || strcasecmp(fileName, PREVIOUS_BACKUP_NAME) == 0) return;
  std::strcpy(out, fileName);
  char* dot = std::strchr(out, '.');
  if (dot != nullptr && strcasecmp(dot, ".VTX") == 0) *dot = '\0';
}
}  // namespace

// The saved file then becomes the current one. False when cancelled, when
// the user would not replace the file there, or when the save failed.
bool SaveAs() {
  char current[FILE_NAME_SIZE + 1];
  OfferedName(current);
  char name[FILE_NAME_RESULT_MAX + 1];
  AskFileName("Save Circuit As", name, current);
  if (name[0] == '.') return false;
  const SaveTarget target = SaveTargetFor(name);
  if (!MayReplace(target) || !SaveCircuitTo(target, name)) return false;
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, name, std::strlen(name));
  return true;
}

void ExitProgram() {
  if (!ConfirmSaveChanges()) {
    RedrawAll();
    return;
  }
  EndJournalSession();  // before the backup, which would count as a save
  SaveBackup();
  SetTerminationHandler(EndProgram);  // the backup is written: a signal now only ends the program
  ShowPointer(false);
  SetDisplayMode(3);
  EndProgram();
}

}  // namespace vtx
