// End-to-end scenarios: the whole program on input scripts.
#include <unistd.h>

#include <cstring>

#include "display/drawing.h"
#include "display/screen.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "platform/services.h"
#include "shell/program.h"
#include "test_support.h"
#include "ui/menus.h"

namespace vtx::test {
namespace {

// An empty subclass grouping the whole-program scenarios under ScenarioTest's setup.
class MainLoopTest : public ScenarioTest {};

// An AND placed with the pointer at (101, 50) lands at (96, 40): body x 99..117,
// y 40..56; input zone x 95..98, A y 42..47, B y 48..54.
// A BUTTON placed at (201, 100) lands at (196, 92): body x 199..217, y 97..103.
TEST_F(MainLoopTest, AddingAGateAtTheSnappedPointer) {
  Script s;
  // Pressing 'a' adds an AND at the pointer, snapped to (96, 40) as described above.
  s.Move(101, 50).Key('a');
  // Adding the gate marks the circuit modified, so exiting asks a question, which the helper
  // answers with no.
  ExitAnsweringNo(s);
  Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 0);
  ASSERT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.rows[0].type, AND);
  EXPECT_EQ(circuit.rows[0].x, 96);
  EXPECT_EQ(circuit.rows[0].y, 40);
  // On exit, the backup file holds the row count, then one tab-separated line per row: type, x, y,
  // inputA, inputB and state, with each line ending in CR LF.
  EXPECT_EQ(ReadFileBytes("_BACKUP_.VTX"), "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
}

TEST_F(MainLoopTest, WiringFromEachHalfOfAnInputZone) {
  // Press y 44 falls in the A band (42..47) and 52 in the B band (48..54). A NOT connects input A
  // from either half. Row 1 is the button each time.
  struct Case { int type; int pressY; int16_t wantA, wantB; } cases[] = {
      {'a', 44, 1, -1},   // upper half of an AND: input A
      {'a', 52, -1, 1},   // lower half: input B
      {'n', 52, 1, -1},   // lower half of a NOT: its only input A
  };
  for (const auto& c : cases) {
    ResetCircuit();
    Script s;
    s.Move(101, 50).Key(c.type).Move(201, 100).Key('b');
    // The press is in the input zone at x 96. The drag passes an intermediate point and is
    // released inside the button's body (x 199..217, y 97..103), making row 1 the source.
    s.Move(96, c.pressY).Down().Move(150, 70).Move(204, 100).Up();
    ExitAnsweringNo(s);
    Outcome out = RunProgramOn(s);
    EXPECT_EQ(out.status, 0);
    ASSERT_EQ(circuit.count, 2);
    EXPECT_EQ(circuit.rows[0].inputA, c.wantA) << c.pressY;
    EXPECT_EQ(circuit.rows[0].inputB, c.wantB) << c.pressY;
  }
}

TEST_F(MainLoopTest, ReleasingAWireOverEmptySpaceOrALabelConnectsNothingButModifies) {
  Script s;
  s.Move(101, 50).Key('a').Move(301, 200).Key('"').Type("L1").Key(KEY_ENTER);
  // Clearing modified here lets the next check see only what the wiring gesture itself did.
  s.Call([] { circuit.modified = FALSE_VALUE; });
  // Released over nothing, the wire connects no source, yet the gesture still marks the circuit
  // modified.
  s.Move(96, 44).Down().Move(400, 300).Up();
  s.Call([] { EXPECT_EQ(circuit.rows[0].inputA, -1); EXPECT_EQ(circuit.modified, TRUE_VALUE); });
  s.Move(96, 44).Down().Move(304, 196).Up();  // over the label's body
  s.Call([] { EXPECT_EQ(circuit.rows[0].inputA, -1); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
}

TEST_F(MainLoopTest, OverlappingSourcesTheLaterRowWins) {
  Script s;
  // Two buttons at the same spot get rows 0 and 1, and the AND becomes row 2.
  s.Move(201, 100).Key('b').Key('b');  // two buttons on the same place
  s.Move(101, 50).Key('a');
  s.Move(96, 44).Down().Move(204, 100).Up();
  // Both buttons lie under the release point; the connection goes to row 1, the later one.
  s.Call([] { EXPECT_EQ(circuit.rows[2].inputA, 1); });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s).status, 0);
}

TEST_F(MainLoopTest, ClickingAButtonTogglesOnceWithoutModifying) {
  // Row 0 is a false button and row 1, type 12, reads row 0 through input A.
  WriteFileBytes("B.VTX", "2\r\n4\t196\t92\t-1\t-1\t0\r\n12\t240\t92\t0\t-1\t0\r\n");
  Script s;
  // The waits let the main loop see the press and the release separately. The button toggles once,
  // row 1 follows through evaluation, and modified stays false because toggling is not an edit.
  s.Move(204, 100).Down().Wait(6).Up().Wait(6);
  s.Call([] {
    EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE);
    EXPECT_EQ(circuit.rows[1].state, TRUE_VALUE);
    EXPECT_EQ(circuit.modified, FALSE_VALUE);
  });
  s.Key(KEY_ESC);  // not modified: no question
  // The argument "B" has no extension, yet B.VTX is the file loaded.
  Outcome out = RunProgramOn(s, {"B"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.beeps, 0);
}

TEST_F(MainLoopTest, ShiftActsAsTheMouseButton) {
  WriteFileBytes("B.VTX", "1\r\n4\t196\t92\t-1\t-1\t0\r\n");
  Script s;
  // Pressing and releasing Shift over the button toggles it as a mouse click would. The file name
  // with its extension loads as well.
  s.Move(204, 100).ShiftDown().ShiftUp();
  s.Call([] { EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"B.VTX"}).status, 0);
}

TEST_F(MainLoopTest, DraggingSnapsToFourPixelsAndLabelsToThreeModFour) {
  WriteFileBytes("D.VTX", "2\r\n1\t100\t100\t-1\t-1\t-1\r\n16\t200\t203\t0\t0\t65\r\n");
  Script s;
  // The press sits at offset (10, 5) from the gate's origin. That offset is kept through the drag,
  // and the result is snapped as the comments below work out.
  s.Move(110, 105).Down().Move(137, 131).Up();
  s.Move(205, 207).Down().Move(215, 219).Up();
  // The drags modified the circuit, so Escape brings the save question, answered with 'n'.
  s.Key(KEY_ESC).Key('n');
  EXPECT_EQ(RunProgramOn(s, {"D.VTX"}).status, 0);
  EXPECT_EQ(circuit.rows[0].x, 124);  // 137 - 10 = 127 -> 124
  EXPECT_EQ(circuit.rows[0].y, 124);  // 131 - 5 = 126 -> 124
  EXPECT_EQ(circuit.rows[1].x, 208);  // 215 - 5 = 210 -> 208
  EXPECT_EQ(circuit.rows[1].y, 215);  // 219 - 4 = 215, already 3 mod 4
}

TEST_F(MainLoopTest, ClickWithoutMovingOnTheGridKeepsModifiedButReplacesTheSnapshot) {
  WriteFileBytes("G.VTX", "1\r\n1\t100\t100\t-1\t-1\t-1\r\n");
  Script s;
  // Undo straight after loading leaves the one row in place.
  s.Key('u');  // undo right after start-up changes nothing
  // The gate is already at (100, 100), on the four-pixel grid, so a press and release without
  // moving changes nothing and modified stays false.
  s.Move(110, 105).Down().Up();
  s.Call([] { EXPECT_EQ(circuit.modified, FALSE_VALUE); EXPECT_EQ(circuit.count, 1); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"G"}).status, 0);
}

TEST_F(MainLoopTest, BoxSelectionInBothDirectionsSelectsTheSameObjects) {
  // Centres: AND at (96,40) -> (107,48); NOT at (196,140) -> (207,148).
  WriteFileBytes("S.VTX", "2\r\n1\t96\t40\t-1\t-1\t-1\r\n3\t196\t140\t-1\t-1\t-1\r\n");
  // The same rectangle is drawn from either corner. It holds the AND's centre (107, 48) but not
  // the NOT's (207, 148).
  struct Case { int x0, y0, x1, y1; } cases[] = {{60, 30, 160, 100}, {160, 100, 60, 30}};
  for (const auto& c : cases) {
    Script s;
    s.Move(c.x0, c.y0).Down().Move(c.x1, c.y1).Up();
    s.Call([] {
      EXPECT_NE(circuit.rows[0].selected, 0);
      EXPECT_EQ(circuit.rows[1].selected, 0);
      // The stored box is ordered low to high whichever way it was dragged. The pressed y of 30 is
      // stored as 28, the multiple of four below it, while 60, 160 and 100 are already multiples.
      EXPECT_EQ(circuit.selectionBox.x0, 60);
      EXPECT_EQ(circuit.selectionBox.y0, 28);
      EXPECT_EQ(circuit.selectionBox.x1, 160);
      EXPECT_EQ(circuit.selectionBox.y1, 100);
    });
    s.Key(KEY_ESC);
    EXPECT_EQ(RunProgramOn(s, {"S"}).status, 0);
  }
}

TEST_F(MainLoopTest, AnEmptyBoxRemovesTheSelection) {
  WriteFileBytes("S.VTX", "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  Script s;
  s.Move(60, 30).Down().Move(160, 100).Up();
  // A second box over empty space selects nothing. It clears the old selection and leaves the box
  // zeroed.
  s.Move(300, 300).Down().Move(340, 340).Up();
  s.Call([] { EXPECT_EQ(circuit.rows[0].selected, 0); EXPECT_EQ(circuit.selectionBox.y1, 0); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"S"}).status, 0);
}

TEST_F(MainLoopTest, PressInsideTheSelectionMovesItEvenOnAButton) {
  WriteFileBytes("M.VTX", "2\r\n4\t96\t40\t-1\t-1\t0\r\n1\t300\t300\t-1\t-1\t-1\r\n");
  Script s;
  s.Move(60, 20).Down().Move(160, 100).Up();  // selects the button only
  // Inside the selection, a press on the button moves the selection instead of toggling. The
  // 20-pixel drag takes the button from (96, 40) to (116, 60) and the box's x0 from 60 to 80,
  // while the unselected gate stays put.
  s.Move(104, 48).Down().Move(124, 68).Up();   // on the button, inside the box
  s.Call([] {
    EXPECT_EQ(circuit.rows[0].state, FALSE_VALUE);  // not toggled
    EXPECT_EQ(circuit.rows[0].x, 116);
    EXPECT_EQ(circuit.rows[0].y, 60);
    EXPECT_EQ(circuit.rows[1].x, 300);
    EXPECT_EQ(circuit.selectionBox.x0, 80);
    EXPECT_EQ(circuit.modified, TRUE_VALUE);
  });
  ExitAnsweringNo(s);
  EXPECT_EQ(RunProgramOn(s, {"M"}).status, 0);
}

TEST_F(MainLoopTest, CloseBoxExitsOnlyWhenReleasedOnIt) {
  Script s;
  // A press on the close box that is released elsewhere pushes no key, so the program keeps
  // running.
  s.Move(630, 5).Down().Move(600, 100).Up().Wait(4);
  s.Call([] { EXPECT_FALSE(KeyWaiting()); });
  // A press and release on the close box ends the program. Nothing was modified, so no question
  // follows, and the backup file exists afterwards.
  s.Move(630, 5).Down().Up();
  Outcome out = RunProgramOn(s);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(access("_BACKUP_.VTX", F_OK), 0);
}

TEST_F(MainLoopTest, ClocksPauseWhileAButtonIsHeldAndStopWithZero) {
  WriteFileBytes("C.VTX", "1\r\n11\t300\t300\t-1\t-1\t0\r\n");
  // static so the lambdas, which capture nothing, can all read and write the same saved state.
  static int16_t last;
  Script s;
  s.Key('1');  // ticks once at once, then on every pass: one pass per step
  s.Call([] { last = circuit.rows[0].state; });
  s.Call([] { EXPECT_NE(circuit.rows[0].state, last); });
  // Holding the button over empty space pauses the clocks; after release, the next pass ticks
  // again.
  s.Move(500, 400).Down().Wait(4);
  s.Call([] { last = circuit.rows[0].state; });
  s.Wait(20);
  s.Call([] { EXPECT_EQ(circuit.rows[0].state, last); });  // held: no tick
  s.Up();
  s.Call([] { last = circuit.rows[0].state; });
  s.Call([] { EXPECT_NE(circuit.rows[0].state, last); });
  // '0' stops the clocks: forty retraces later the state is unchanged.
  s.Key('0');
  s.Call([] { last = circuit.rows[0].state; });
  s.Wait(40);
  s.Call([] { EXPECT_EQ(circuit.rows[0].state, last); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"C"}).status, 0);
}

TEST_F(MainLoopTest, PointerShapeFollowsInputZonesOfUnselectedRows) {
  WriteFileBytes("P.VTX", "2\r\n1\t96\t40\t-1\t-1\t-1\r\n4\t196\t92\t-1\t-1\t0\r\n");
  Script s;
  // Over the AND's input-A zone, the pointer's hotX reads 5. Over a button, which has no input
  // zone, it reads 0.
  s.Move(96, 44).Wait(2);
  s.Call([] { EXPECT_EQ(screen.view.hotX, 5); });
  s.Move(196, 97).Wait(2);
  s.Call([] { EXPECT_EQ(screen.view.hotX, 0); });  // a BUTTON has no input zone
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s, {"P"}).status, 0);
}

TEST_F(MainLoopTest, ScriptThatNeverEndsTheProgramRunsOut) {
  Script s;
  s.Move(10, 10);
  // The third argument limits the run. A script that never exits then ends with status -2 instead
  // of hanging.
  EXPECT_EQ(RunProgramOn(s, {}, 10).status, -2);
}

TEST_F(MainLoopTest, StartUpPlacesThePointerAndLimitsItsRange) {
  Script s;
  s.Call([] {
    // At start-up, the pointer is placed at (50, 50).
    EXPECT_EQ(PointerX(), 50);
    EXPECT_EQ(PointerY(), 50);
  });
  s.Move(639, 479).Wait(2);
  // Moving to x 639 leaves the pointer at 638, the top of its allowed range.
  s.Call([] { EXPECT_EQ(PointerX(), 638); });
  s.Key(KEY_ESC);
  EXPECT_EQ(RunProgramOn(s).status, 0);
  // Started with no argument, the program's file name is just the extension.
  EXPECT_STREQ(fileName, ".VTX");
}

}  // namespace
}  // namespace vtx::test

namespace vtx::test {
namespace {

// Deleting a row renumbers the ones after it; a drag in progress then ends,
// rather than going on with whatever row now has the dragged one's number.
TEST_F(MainLoopTest, ADragEndsWhenAKeyRenumbersTheRows) {
  // Three gates on one line, at x 100, 200 and 300.
  WriteFileBytes("R.VTX",
                 "3\r\n1\t100\t100\t-1\t-1\t-1\r\n1\t200\t100\t-1\t-1\t-1\r\n1\t300\t100\t-1\t-1\t-1\r\n");
  Script s;
  s.Move(90, 90).Down().Move(132, 128).Up().Wait(4);  // selects row 0
  s.Call([] { ASSERT_TRUE(circuit.rows[0].selected); });
  s.Move(210, 105).Down().Wait(4);  // drags row 1
  // Delete removes the selected row 0 while row 1 is being dragged, so the drag must stop instead
  // of moving the renumbered row.
  s.Key(KEY_DELETE).Wait(4);        // deletes row 0: rows 1 and 2 become 0 and 1
  s.Move(250, 149).Wait(4).Up().Wait(4);
  s.Call([] {
    ASSERT_EQ(circuit.count, 2);
    EXPECT_EQ(circuit.rows[0].x, 200) << "the dragged gate stays where the delete found it";
    EXPECT_EQ(circuit.rows[1].x, 300) << "the gate now numbered as the dragged one never moved";
    EXPECT_EQ(circuit.rows[1].y, 100);
  });
  s.Key(KEY_ESC).Key('n');
  EXPECT_EQ(RunProgramOn(s, {"R.VTX"}).status, 0);
}

// Every unit's state goes back to its start: tests run one program after
// another in one process.
TEST_F(MainLoopTest, ResetProgramStatePutsEveryOwnersStateBack) {
  // Each line changes the state of a different unit: drawing, menu bar, clocks and file name.
  drawing.gridOn = TRUE_VALUE;
  SetLitTitle(7);
  menuBar.previousButtons = TRUE_VALUE;
  SetClockPeriod(81);
  std::strcpy(fileName, "X.VTX");
  ResetProgramState();
  EXPECT_EQ(drawing.gridOn, FALSE_VALUE);
  EXPECT_EQ(LitTitle(), -1);
  EXPECT_EQ(menuBar.previousButtons, FALSE_VALUE);
  // Both the clock period and its countdown must be back at START_CLOCK_PERIOD, not only the
  // period that SetClockPeriod changed.
  EXPECT_EQ(clocks.clockPeriod, START_CLOCK_PERIOD);
  EXPECT_EQ(clocks.clockCountdown, START_CLOCK_PERIOD);
  EXPECT_STREQ(fileName, ".VTX");
}

}  // namespace
}  // namespace vtx::test
