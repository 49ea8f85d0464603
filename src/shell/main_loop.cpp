#include "shell/main_loop.h"

#include <algorithm>
#include <cstring>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/refusal.h"
#include "platform/services.h"
#include "io/journal.h"
#include "io/printer_port.h"
#include "shell/recovery.h"
#include "shell/startup.h"
#include "shell/window_title.h"
#include "ui/command_keys.h"
#include "ui/editing.h"
#include "ui/menus.h"

namespace vtx {

namespace {

enum class Shape { NONE, ARROW, CONNECT };
enum class WiredField { A, B };

// What the window's title and the cues were last made from.
struct TitleShown {
  const Platform* platform;
  bool modified;
  std::string notice;
  char fileName[FILE_NAME_SIZE + 1];
};

// Everything the loop keeps from pass to pass.
struct LoopState {
  int lastReadoutX, lastReadoutY;  // pointer position last shown in the read-out
  Shape currentShape;              // the shape the loop last installed
  bool buttonWasDown;              // ButtonsDown in the previous pass
  int draggedObject;               // row being dragged, -1 none
  int grabX, grabY;                // pointer minus the dragged row's (x, y) at the press
  int wiredObject;                 // row whose input is being wired, -1 none
  WiredField wiredInput;           // which input the wire will set
  int wireStartOffset;             // 4, 8 or 12 below the wired row's y
  int lastWireX, lastWireY;        // snapped rubber-band end; x = -1 right after the press
  bool movingSelection;            // the press began inside the selection box
  int selectionGrabX, selectionGrabY;
  bool boxActive;                  // a selection box is being drawn
  bool closePressed;               // the press began on the close box
  bool closeHot;                   // pointer on the close box in the last held pass
  uint32_t renumberingsSeen;       // rowsRenumbered when the loop last looked
  uint32_t printsSeen;             // PrintJobsDelivered when the loop last looked
  uint32_t refusalsSeen;           // RefusalsMade when the loop last looked
  std::string notice;              // where a job went, why a command was refused
  int noticePasses;                // passes the notice still shows
  TitleShown title;
  bool busy;                       // the pass did something a next pass may follow up
};
LoopState loop;

int Snap(int v) { return v & ~3; }

bool OnCloseBox(int px, int py) { return px >= CLOSE_BOX_X && py < TOP_BAR_HEIGHT; }

bool ValidRow(int i) { return i >= 0 && i < circuit.count; }

void ShowReadout(int px, int py) {
  if (px == loop.lastReadoutX && py == loop.lastReadoutY) return;
  loop.lastReadoutX = px;
  loop.lastReadoutY = py;
  SetTextColours(0, 15);
  MoveTo(READOUT_X, 0);
  ShowPointer(false);
  DrawNumber(px / 4);
  DrawChar(',');
  DrawNumber(py / 4);
  DrawString(MarkedText("    "));
  FlushPixels();
  ShowPointer(true);
}

void UpdatePointerShape(int px, int py) {
  Shape wanted = Shape::ARROW;
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.selected || o.type == DELETED || !HasInputZone(o.type)) continue;
    if (InputZoneHalf(o, px, py) != 0) {
      wanted = Shape::CONNECT;
      break;
    }
  }
  if (wanted == loop.currentShape) return;
  if (wanted == Shape::CONNECT)
    SetPointerShape(artwork.connectCursor, 5, 5);
  else
    SetPointerShape(artwork.arrowCursor, 0, 0);
  loop.currentShape = wanted;
}

void NewPress(int px, int py) {
  loop.buttonWasDown = true;
  SelectionBox& box = circuit.selectionBox;
  loop.movingSelection = false;
  if (box.x0 <= px && px < box.x1 && box.y0 <= py && py < box.y1) {
    SaveUndo();
    loop.movingSelection = true;
    loop.selectionGrabX = px - box.x0;
    loop.selectionGrabY = py - box.y0;
  }
  loop.draggedObject = -1;
  if (!loop.movingSelection) {
    for (int i = 0; i < circuit.count; ++i) {
      const CircuitObject& o = circuit.rows[i];
      if (!BodyBox(o).Contains(px, py)) continue;
      SaveUndo();
      loop.draggedObject = i;
      loop.grabX = px - o.x;
      loop.grabY = py - o.y;
      if (o.type == BUTTON) {
        ToggleButton(i);
        RedrawAll();
      }
    }
  }
  loop.wiredObject = -1;
  if (!loop.movingSelection) {
    for (int i = 0; i < circuit.count; ++i) {
      const CircuitObject& o = circuit.rows[i];
      if (!HasInputZone(o.type)) continue;
      int half = InputZoneHalf(o, px, py);
      if (half == 0) continue;
      SaveUndo();
      loop.wiredObject = i;
      ZoneHalf input = InputZoneAt(o, px, py);
      loop.wiredInput = input == ZoneHalf::B ? WiredField::B : WiredField::A;
      loop.wireStartOffset = WireStartOffset(o, input);
      loop.lastWireX = -1;
    }
  }
  if (loop.draggedObject < 0 && loop.wiredObject < 0 && !loop.movingSelection) {
    DeselectAll();
    int16_t sx = static_cast<int16_t>(Snap(px)), sy = static_cast<int16_t>(Snap(py));
    box = {sx, sy, sx, sy};
    loop.boxActive = true;
    RedrawAll();
  }
  if (OnCloseBox(px, py)) loop.closePressed = true;
}

int LabelSnap(int v) { return Snap(v + 1) - 1; }  // largest value <= v that is 3 mod 4

void HeldButton(int px, int py) {
  if (ValidRow(loop.draggedObject)) {
    CircuitObject& o = circuit.rows[loop.draggedObject];
    int nx = Snap(px - loop.grabX);
    int ny = o.type == LABEL ? LabelSnap(py - loop.grabY) : Snap(py - loop.grabY);
    if (nx != o.x || ny != o.y) {
      o.x = static_cast<int16_t>(nx);
      o.y = static_cast<int16_t>(ny);
      RedrawAll();
      circuit.modified = TRUE_VALUE;
    }
  }
  if (ValidRow(loop.wiredObject)) {
    int sx = Snap(px), sy = Snap(py);
    if (sx != loop.lastWireX || sy != loop.lastWireY) {
      loop.lastWireX = sx;
      loop.lastWireY = sy;
      RedrawAll();
      const CircuitObject& o = circuit.rows[loop.wiredObject];
      ShowPointer(false);
      DrawWire(o.x, o.y + loop.wireStartOffset, sx, sy, TRUE_VALUE);
      ShowPointer(true);
    }
  }
  SelectionBox& box = circuit.selectionBox;
  if (loop.boxActive && box.y0 != 0) {
    int sx = Snap(px), sy = Snap(py);
    if (sx != box.x1 || sy != box.y1) {
      box.x1 = static_cast<int16_t>(sx);
      box.y1 = static_cast<int16_t>(sy);
      RedrawAll();
    }
  }
  if (loop.movingSelection) {
    int nx = Snap(px - loop.selectionGrabX), ny = Snap(py - loop.selectionGrabY);
    int dx = nx - box.x0, dy = ny - box.y0;
    if (dx != 0 || dy != 0) {
      for (int i = 0; i < circuit.count; ++i) {
        CircuitObject& o = circuit.rows[i];
        if (!o.selected) continue;
        o.x = static_cast<int16_t>(o.x + dx);
        o.y = static_cast<int16_t>(o.y + dy);
      }
      box.x0 = static_cast<int16_t>(box.x0 + dx);
      box.x1 = static_cast<int16_t>(box.x1 + dx);
      box.y0 = static_cast<int16_t>(box.y0 + dy);
      box.y1 = static_cast<int16_t>(box.y1 + dy);
      RedrawAll();
      circuit.modified = TRUE_VALUE;
    }
  }
  if (loop.closePressed) {
    loop.closeHot = OnCloseBox(px, py);
    ShowPointer(false);
    DrawImage(CLOSE_BOX_X, 0, loop.closeHot ? artwork.closeBoxPressedImage : artwork.closeBoxImage, false);
    FlushPixels();
    ShowPointer(true);
  }
}

void EndWiring() {
  if (!ValidRow(loop.wiredObject)) {
    loop.wiredObject = -1;
    return;
  }
  CircuitObject& wired = circuit.rows[loop.wiredObject];
  for (int j = 0; j < circuit.count; ++j) {
    const CircuitObject& o = circuit.rows[j];
    if (o.type == LABEL || !DropBox(o).Contains(loop.lastWireX, loop.lastWireY)) continue;
    (loop.wiredInput == WiredField::A ? wired.inputA : wired.inputB) = static_cast<int16_t>(j);
  }
  AnnounceEdit();
  loop.wiredObject = -1;
  Evaluate();
  RedrawAll();
  circuit.modified = TRUE_VALUE;
}

void EndSelectionBox() {
  loop.boxActive = false;
  SelectionBox& box = circuit.selectionBox;
  if (box.x1 < box.x0) std::swap(box.x0, box.x1);
  if (box.y1 < box.y0) std::swap(box.y0, box.y1);
  bool any = false;
  for (int i = 0; i < circuit.count; ++i) {
    CircuitObject& o = circuit.rows[i];
    Point c = Centre(o);
    bool inside = box.x0 <= c.x && c.x <= box.x1 && box.y0 <= c.y && c.y <= box.y1;
    o.selected = inside ? TRUE_VALUE : FALSE_VALUE;
    any = any || inside;
  }
  if (!any) {
    DeselectAll();
    RedrawAll();
  }
}

void ReleasedButton() {
  const bool gestureEnded = loop.buttonWasDown;
  loop.buttonWasDown = false;
  loop.draggedObject = -1;
  loop.movingSelection = false;
  if (loop.wiredObject >= 0) EndWiring();
  if (loop.boxActive) EndSelectionBox();
  if (loop.closePressed) {
    loop.closePressed = false;
    if (loop.closeHot) PushKey(KEY_ESC);
    ShowPointer(false);
    DrawImage(CLOSE_BOX_X, 0, artwork.closeBoxImage, false);
    FlushPixels();
    ShowPointer(true);
  }
  // A gesture is a step of the history; the clocks below are not.
  if (gestureEnded) RecordHistory();
  loop.busy |= gestureEnded;
  if (CountClockPass()) RedrawAll();
}

// A command renumbered the rows: the gesture in progress may name a row
// that is now another one, so it ends.
void EndGesturesIfRenumbered() {
  if (loop.renumberingsSeen == rowsRenumbered) return;
  loop.renumberingsSeen = rowsRenumbered;
  loop.draggedObject = -1;
  loop.wiredObject = -1;
  loop.movingSelection = false;
}


// The window's title follows the file, its unsaved changes, and for a few
// seconds after a print job or a refusal, where the job went or why.
void UpdateTitle() {
  if (PrintJobsDelivered() != loop.printsSeen || RefusalsMade() != loop.refusalsSeen) {
    // A refusal of the same pass tells more than the job.
    loop.notice = RefusalsMade() != loop.refusalsSeen ? LastRefusal() : PrintNotice(PrintDestinationName());
    loop.printsSeen = PrintJobsDelivered();
    loop.refusalsSeen = RefusalsMade();
    loop.noticePasses = NOTICE_PASSES;
  } else if (loop.noticePasses > 0 && --loop.noticePasses == 0) {
    loop.notice.clear();
  }
  // Made again only when what they tell changed, not on every pass.
  const bool modified = circuit.modified != FALSE_VALUE;
  TitleShown& shown = loop.title;
  if (shown.platform == &CurrentPlatform() && shown.modified == modified && shown.notice == loop.notice &&
      std::memcmp(shown.fileName, fileName, sizeof fileName) == 0)
    return;
  shown.platform = &CurrentPlatform();
  shown.modified = modified;
  shown.notice = loop.notice;
  std::memcpy(shown.fileName, fileName, sizeof fileName);
  ShowTitle(WindowTitle(fileName, modified, loop.notice));
  ShowCues(FileCue(fileName, modified), loop.notice);
}

// The end of a pass. After a pass that left nothing to follow up (no key,
// press, held button, menu, gesture or file opened from outside, and no key
// waiting), the next passes would only count down, until the clocks tick or
// the notice ends: the loop sleeps through them until then or until input
// comes (at most IdlePassesAtMost at once), so an idle program does not
// wake 30 times a second, and counts them down afterwards. (It looks at
// the key buffer itself: another poll could make the machine wait for
// input in the middle of the pass.) A
// request to open a file from outside (the browser page's) wakes the
// machine as input does.
void WaitForNextPass() {
  const bool quiet = !loop.busy && services.keyCount == 0;
  loop.busy = false;
  if (!quiet) {
    WaitRetraces(2);
    return;
  }
  // Without a CLOCK a tick changes nothing to see, so it may come late.
  bool anyClock = false;
  for (int i = 0; i < circuit.count && !anyClock; ++i) anyClock = circuit.rows[i].type == CLOCK;
  int due = IdlePassesAtMost();
  if (clocks.clockPeriod >= 1 && anyClock) due = std::min<int>(due, clocks.clockCountdown);
  if (loop.noticePasses > 0) due = std::min(due, loop.noticePasses);
  const int passes = WaitPassesUnlessInput(std::max(due, 1));
  // The last of them is the next pass itself; the notice then goes in its
  // UpdateTitle, on time.
  for (int k = 1; k < passes; ++k) {
    if (CountClockPass()) RedrawAll();  // never with a CLOCK: the wait ended before its tick
    if (loop.noticePasses > 1) --loop.noticePasses;
  }
}

}  // namespace

void ResetMainLoop() {
  loop = LoopState{};
  loop.renumberingsSeen = rowsRenumbered;
  loop.printsSeen = PrintJobsDelivered();
  // refusalsSeen stays 0: a refusal at start-up (of the file named on the
  // command line) is told by the first pass.
  loop.lastReadoutX = loop.lastReadoutY = -1;
  loop.draggedObject = loop.wiredObject = -1;
}

void StartMainLoop() {
  ResetMainLoop();
  DeselectAll();
  StartMenus();
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    circuit.previousState[i] = TRUE_VALUE;
    circuit.rows[i].selected = FALSE_VALUE;
  }
  AnnounceEdit();
  SetClockPeriod(START_CLOCK_PERIOD);
  Evaluate();
  RedrawAll();
  ShowPointer(true);
  SaveUndo();
  ResetHistory();
  SetTerminationHandler(SaveBackupAndEnd);
  StartJournalSession();
}

void MainLoopPass() {
  int px = PointerX(), py = PointerY();
  ShowReadout(px, py);
  UpdatePointerShape(px, py);
  EndGesturesIfRenumbered();
  if (loop.draggedObject < 0 && loop.wiredObject < 0 && !loop.movingSelection && !loop.boxActive) {
    // The press that closed a menu starts where it was pressed, not where
    // the pointer was before the menu opened.
    if (RunMenus()) {
      px = PointerX();
      py = PointerY();
      loop.busy = true;
    }
  }
  if (KeyWaiting()) {
    HandleKey();
    RecordHistory();  // every command is a step of the history when it changed the circuit
    loop.busy = true;
  }
  if (!loop.buttonWasDown && FileToOpenWaiting()) {
    OpenFileFromOutside();
    RecordHistory();
    loop.busy = true;
  }
  EndGesturesIfRenumbered();
  if (ButtonsDown()) {
    if (!loop.buttonWasDown) NewPress(px, py);
    HeldButton(px, py);
    loop.busy = true;
  } else {
    ReleasedButton();
  }
  WriteJournal();  // what this pass recorded is safe from a kill once the pass ends
  UpdateTitle();
  WaitForNextPass();
}

void MainLoop() {
  StartMainLoop();
  for (;;) MainLoopPass();
}

}  // namespace vtx
