/*
 * Implements the editing commands that change the circuit's row table: adding parts and labels at
 * the pointer; duplicating, flipping, converting and deleting the selection; clearing; and loading
 * or inserting circuit files. A command that works on a selection refuses with NOTHING_SELECTED
 * when there is none, and an add refuses with CIRCUIT_FULL at MAX_OBJECTS rows before anything
 * changes. The commands that reorder or remove rows call AnnounceRenumbering before SaveUndo; the
 * others call AnnounceEdit after the change. A command that changes rows sets circuit.modified and
 * ends with RedrawAll. A file name from AskFileName that starts with '.' means the dialog was
 * cancelled.
 */
#include "ui/editing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "io/circuit_file.h"
#include "ui/file_name_dialog.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/refusal.h"
#include "platform/services.h"
#include "ui/command_keys.h"

namespace vtx {

namespace {
// Clears the low two bits, rounding down to a multiple of 4: 103 gives 100.
int Snap(int v) { return v & ~3; }

// Only entries count..n-1 are filled, and only by DuplicateSelection, which reads them in the same
// call to remap the copies' inputs.
int16_t duplicateSource[MAX_OBJECTS];  // for each copy, the row it was copied from

// Two-input gates are the only types whose inputs InvertSelection swaps.
bool TwoInputGate(int type) {
  switch (type) {
    case AND: case OR: case NAND: case NOR: case XOR: case NAND_DEMORGAN: case NOR_DEMORGAN:
      return true;
    default:
      return false;
  }
}

// The pairs map both ways, so converting twice restores the type; any other type is returned
// unchanged.
int DeMorganPartner(int type) {
  switch (type) {
    case NAND: return NAND_DEMORGAN;
    case NAND_DEMORGAN: return NAND;
    case NOR: return NOR_DEMORGAN;
    case NOR_DEMORGAN: return NOR;
    case NOT: return NOT_DEMORGAN;
    case NOT_DEMORGAN: return NOT;
    default: return type;
  }
}

// Moves the pen back by one 6-pixel character cell, so the character just drawn can be drawn again
// over itself.
void BackOneCell() { screen.penX = static_cast<int16_t>(screen.penX - 6); }
}  // namespace

void AddPart(int type) {
  if (circuit.count >= MAX_OBJECTS) {
    Refuse(Refusal::CIRCUIT_FULL);
    return;
  }
  SaveUndo();
  const int px = PointerX(), py = PointerY();
  // Snapped pointer minus (4, 8) is the top-left corner: a pointer at (103, 50) gives x 96, y 40.
  // Both inputs start at -1, meaning unconnected.
  circuit.rows[circuit.count] = {static_cast<int16_t>(type), static_cast<int16_t>(Snap(px) - 4),
                                 static_cast<int16_t>(Snap(py) - 8), -1, -1, TRUE_VALUE, FALSE_VALUE};
  ++circuit.count;
  AnnounceEdit();
  RedrawAll();
  circuit.modified = TRUE_VALUE;
}

void AddLabel() {
  if (circuit.count >= MAX_OBJECTS) {
    Refuse(Refusal::CIRCUIT_FULL);
    return;
  }
  SaveUndo();
  CircuitObject& row = circuit.rows[circuit.count];
  row.type = LABEL;
  const int px = PointerX(), py = PointerY();
  // A pointer y of 50 gives Snap(52) - 9 = 43.
  const int x = Snap(px), y = Snap(py + 2) - 9;
  MoveTo(x, y);
  row.x = static_cast<int16_t>(x);
  row.y = static_cast<int16_t>(y);
  uint8_t text[6];
  ReadLabelText(text, 6);
  SetLabelText(row, text);
  row.selected = FALSE_VALUE;
  ++circuit.count;
  AnnounceEdit();
  RedrawAll();
  circuit.modified = TRUE_VALUE;
}

// The buffer is zeroed first, so unused bytes stay 0. Enter, Esc or '"' ends input, and Backspace
// or Left removes the last character. Any other key from 1 to 254 except 10 is taken while the
// length is below maxLength.
void ReadLabelText(uint8_t* buffer, int maxLength) {
  ShowPointer(false);
  std::memset(buffer, 0, maxLength);
  int length = 0;
  SetTextColours(15, -1);
  // Counts retraces: every 20 the ink toggles between 15 and 0, so the underscore is drawn
  // alternately shown and erased.
  int blink = 20;
  for (;;) {
    DrawChar('_');
    BackOneCell();
    FlushPixels();
    if (!KeyWaiting()) {
      WaitRetraces(1);
      if (--blink == 0) {
        blink = 20;
        SetInk(textColours.ink == 15 ? 0 : 15);
      }
      continue;
    }
    // The cursor is erased in ink 0 before the key is handled, so it never stays behind the typed
    // text.
    SetInk(0);
    DrawChar('_');
    BackOneCell();
    SetInk(15);
    const KeyCode k = ReadKey();
    if (k == KEY_ENTER || k == KEY_ESC || k == '"') break;
    if (k == KEY_BACKSPACE || k == KEY_LEFT) {
      if (length > 0) {
        --length;
        BackOneCell();
        SetInk(0);
        // Erases the character by drawing it again in ink 0; the paper is transparent (-1), so
        // only its own pixels change.
        DrawChar(buffer[length]);
        FlushPixels();
        SetInk(15);
        BackOneCell();
        buffer[length] = 0;
      }
      continue;
    }
    if (length < maxLength && k != 10 && k > 0 && k < 255) {
      buffer[length++] = static_cast<uint8_t>(k);
      DrawChar(k);
      FlushPixels();
    }
  }
  ShowPointer(true);
}

void DuplicateSelection() {
  if (!SelectionExists()) {
    Refuse(Refusal::NOTHING_SELECTED);
    return;
  }
  // Copies that would bring the rows in use to MAX_OBJECTS are refused
  // before anything moves: a duplication given up half-way would leave the
  // box around originals no longer selected, and Delete would then delete
  // nothing the user sees selected.
  const int count = circuit.count;
  int selected = 0;
  for (int i = 0; i < count; ++i)
    if (circuit.rows[i].selected) ++selected;
  // For example, 10 rows with 3 selected needs count + selected below MAX_OBJECTS, so at least one
  // row always stays free.
  if (count + selected >= MAX_OBJECTS) {
    Refuse(Refusal::CIRCUIT_FULL);
    return;
  }
  SaveUndo();
  int n = count;
  // Copies are appended in row order, 4 pixels down and right. Each copy becomes selected and its
  // original deselected, so the selection moves onto the copies.
  for (int i = 0; i < count; ++i) {
    CircuitObject& original = circuit.rows[i];
    if (!original.selected) continue;
    CircuitObject copy = original;
    copy.x = static_cast<int16_t>(copy.x + 4);
    copy.y = static_cast<int16_t>(copy.y + 4);
    copy.selected = TRUE_VALUE;
    circuit.rows[n] = copy;
    duplicateSource[n] = static_cast<int16_t>(i);
    original.selected = FALSE_VALUE;
    ++n;
  }
  // A copy whose input is an original that was also copied is rewired to that copy. With rows 2
  // and 5 copied to 8 and 9, a copy of 5 that took input 2 takes input 8. A remapped index is at
  // least count, and every source index is below count, so no input is remapped twice. Inputs from
  // rows that were not copied stay as they are.
  for (int c = count; c < n; ++c) {
    CircuitObject& copy = circuit.rows[c];
    if (copy.type == LABEL) continue;
    for (int j = count; j < n; ++j) {
      if (copy.inputA == duplicateSource[j]) copy.inputA = static_cast<int16_t>(j);
      if (copy.inputB == duplicateSource[j]) copy.inputB = static_cast<int16_t>(j);
    }
  }
  circuit.count = static_cast<int16_t>(n);
  AnnounceEdit();
  circuit.modified = TRUE_VALUE;
  RedrawAll();
}

void InvertSelection() {
  if (!SelectionExists()) {
    Refuse(Refusal::NOTHING_SELECTED);
    return;
  }
  const SelectionBox& box = circuit.selectionBox;
  for (int i = 0; i < circuit.count; ++i) {
    CircuitObject& o = circuit.rows[i];
    if (!o.selected) continue;
    // Mirrors each row within the selection box: with y0 40 and y1 120, y 50 becomes 40 + 120 - 50
    // - 16 = 94.
    o.y = static_cast<int16_t>(box.y0 + box.y1 - o.y - 16);
    if (TwoInputGate(o.type)) std::swap(o.inputA, o.inputB);
    circuit.modified = TRUE_VALUE;
  }
  AnnounceEdit();
  RedrawAll();
}

void ConvertDeMorgan() {
  if (!SelectionExists()) {
    Refuse(Refusal::NOTHING_SELECTED);
    return;
  }
  for (int i = 0; i < circuit.count; ++i) {
    CircuitObject& o = circuit.rows[i];
    if (!o.selected) continue;
    o.type = static_cast<int16_t>(DeMorganPartner(o.type));
    circuit.modified = TRUE_VALUE;
  }
  AnnounceEdit();
  RedrawAll();
}

void DeleteObjects() {
  if (circuit.count == 0) return;
  AnnounceRenumbering();
  SaveUndo();
  // With a selection, every selected row is disconnected and then removed by compaction. Without
  // one, the last row, the most recently added, is dropped.
  if (SelectionExists()) {
    for (int i = 0; i < circuit.count; ++i)
      if (circuit.rows[i].selected) DisconnectObject(i);
    DeselectAll();
    CompactCircuit();
  } else {
    --circuit.count;
    DisconnectObject(circuit.count);
  }
  // A circuit emptied by deletion counts as unmodified.
  circuit.modified = circuit.count != 0 ? TRUE_VALUE : FALSE_VALUE;
  Evaluate();
  RedrawAll();
}

void KillAll() {
  if (ConfirmSaveChanges()) {
    AnnounceRenumbering();
    SaveUndo();
    DeselectAll();
    circuit.count = 0;
    AnnounceEdit();
    circuit.modified = FALSE_VALUE;
  }
  // Redraws even when ConfirmSaveChanges returned false.
  RedrawAll();
}

void ToggleGrid() {
  drawing.gridOn = drawing.gridOn ? FALSE_VALUE : TRUE_VALUE;
  RedrawAll();
}

void LoadCommand() {
  if (ConfirmSaveChanges()) {
    char name[FILE_NAME_RESULT_MAX + 1];
    AskFileName("Load Circuit File", name);
    // A name beginning with '.' is the dialog's cancel result; Evaluate and RedrawAll still run
    // either way.
    if (name[0] != '.') {
      AnnounceRenumbering();
      SaveUndo();
      LoadCircuit(name);
    }
  }
  Evaluate();
  RedrawAll();
}

// A file the user asked to open from outside the program (the browser: a
// share link pasted into the page): after the usual question about unsaved
// changes, loaded as Load loads it.
void OpenFileFromOutside() {
  const bool wanted = ConfirmSaveChanges();
  // The answer is passed on to TakeFileToOpen; an empty name loads nothing.
  const std::string name = TakeFileToOpen(wanted);
  if (!name.empty()) {
    AnnounceRenumbering();
    SaveUndo();
    LoadCircuit(name.c_str());
  }
  Evaluate();
  RedrawAll();
}

void InsertCommand(int px, int py) {
  char name[FILE_NAME_RESULT_MAX + 1];
  AskFileName("Insert Circuit File", name);
  if (name[0] != '.') {
    AnnounceRenumbering();
    SaveUndo();
    if (InsertCircuit(name)) {
      // Bounds the top-left corners of the rows selected after InsertCircuit, then widens the box
      // by 4 up and left, 30 right and 20 down. The rows shift so the box's corner lands on the
      // snapped pointer. For x 100..200, y 60..80 and a pointer at (53, 41), the box is (96, 56,
      // 230, 100), dx = -44 and dy = -16.
      int x0 = SCREEN_WIDTH, y0 = SCREEN_HEIGHT, x1 = 0, y1 = 0;
      for (int i = 0; i < circuit.count; ++i) {
        const CircuitObject& o = circuit.rows[i];
        if (!o.selected) continue;
        x0 = std::min<int>(x0, o.x);
        y0 = std::min<int>(y0, o.y);
        x1 = std::max<int>(x1, o.x);
        y1 = std::max<int>(y1, o.y);
      }
      x0 -= 4;
      y0 -= 4;
      x1 += 30;
      y1 += 20;
      const int dx = Snap(px) - x0, dy = Snap(py) - y0;
      for (int i = 0; i < circuit.count; ++i) {
        CircuitObject& o = circuit.rows[i];
        if (!o.selected) continue;
        o.x = static_cast<int16_t>(o.x + dx);
        o.y = static_cast<int16_t>(o.y + dy);
      }
      circuit.selectionBox = {static_cast<int16_t>(x0 + dx), static_cast<int16_t>(y0 + dy),
                              static_cast<int16_t>(x1 + dx), static_cast<int16_t>(y1 + dy)};
    }
  }
  Evaluate();
  RedrawAll();
}

}  // namespace vtx
