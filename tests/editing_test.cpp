// The editing commands, called as the key dispatcher calls them.
#include "ui/editing.h"

#include <cstring>

#include "io/circuit_file.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"
#include "test_support.h"
#include "ui/command_keys.h"

namespace vtx::test {
namespace {

class EditingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ScratchDir();
  }
  void PointerAt(int x, int y) { SetPointerPosition(x, y); }
  // Marks the given rows selected and sets the box; the selection commands below act on both.
  void Select(std::initializer_list<int> rows, SelectionBox box) {
    for (int r : rows) circuit.rows[r].selected = TRUE_VALUE;
    circuit.selectionBox = box;
  }
};

// From pointer (101, 50) a gate lands at (96, 40), while a label in the next test lands at (100,
// 43), so the two placements differ.
TEST_F(EditingTest, AddPartSnapsToTheGridAndRefusesAtFiveHundred) {
  PointerAt(101, 50);
  AddPart(AND);
  ASSERT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.rows[0].x, 96);
  EXPECT_EQ(circuit.rows[0].y, 40);
  EXPECT_EQ(circuit.rows[0].state, TRUE_VALUE);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  while (circuit.count < 499) Add(NOT);
  // The 500th row is still accepted without a beep; only later additions beep, and AddLabel is
  // held to the same limit.
  AddPart(OR);
  EXPECT_EQ(circuit.count, 500);
  EXPECT_EQ(Beeps(), 0);
  AddPart(OR);
  AddLabel();
  EXPECT_EQ(circuit.count, 500);
  EXPECT_EQ(Beeps(), 2);
}

// The script is queued before AddLabel, which reads it as the label text. Enter, Esc and '"' all
// end typing and keep what was typed. "\b" removes the previous character ("ab\bc" gives "ac"),
// and text is cut to six characters ("Counter" gives "Counte").
TEST_F(EditingTest, LabelsAreTypedInPlaceKeepSixCharactersAndAllowBackspace) {
  struct Case { const char* typed; int end; const char* stored; } cases[] = {
      {"Counter", KEY_ENTER, "Counte"}, {"ab\bc", KEY_ESC, "ac"}, {"", KEY_ENTER, ""}, {"x", '"', "x"},
  };
  for (const auto& c : cases) {
    ResetCircuit();
    Script s;
    s.Type(c.typed).Key(c.end);
    Run(s);
    PointerAt(101, 50);
    AddLabel();
    ASSERT_EQ(circuit.count, 1);
    EXPECT_EQ(circuit.rows[0].x, 100);
    EXPECT_EQ(circuit.rows[0].y, 43);
    uint8_t text[6];
    GetLabelText(circuit.rows[0], text);
    // Seven zeroed bytes give a terminator even when all six label bytes are used.
    char got[7] = {};
    std::memcpy(got, text, 6);
    EXPECT_STREQ(got, c.stored) << c.typed;
    EXPECT_EQ(Beeps(), 0);
  }
}

// Copies are appended as rows 3 and 4 and moved by 4 in x and y (100 to 104). An input that named
// a selected row is pointed at that row's copy, while an input from outside is kept. The selection
// moves to the copies.
TEST_F(EditingTest, DuplicateRewiresCopiesAmongThemselves) {
  int outside = Add(BUTTON, -1, -1, 0, 200);
  int first = Add(NOT, outside, -1, 100, 100);
  int second = Add(AND, first, outside, 140, 100);
  Select({first, second}, {90, 90, 180, 130});
  DuplicateSelection();
  ASSERT_EQ(circuit.count, 5);
  EXPECT_EQ(circuit.rows[3].inputA, outside);  // still driven from outside
  EXPECT_EQ(circuit.rows[4].inputA, 3);        // the first copy drives the second copy
  EXPECT_EQ(circuit.rows[4].inputB, outside);
  EXPECT_EQ(circuit.rows[3].x, 104);
  EXPECT_EQ(circuit.rows[3].y, 104);
  EXPECT_TRUE(circuit.rows[3].selected && circuit.rows[4].selected);
  EXPECT_FALSE(circuit.rows[first].selected || circuit.rows[second].selected);
}

// Unlike AddPart, which may make the 500th row, a duplicate that would bring 498 rows to 500 is
// refused whole, with one beep and modified left clear.
TEST_F(EditingTest, DuplicateThatWouldReachFiveHundredBeepsAndAddsNothing) {
  while (circuit.count < 498) Add(NOT);
  Select({0, 1}, {1, 1, 50, 50});
  circuit.modified = FALSE_VALUE;
  DuplicateSelection();
  EXPECT_EQ(circuit.count, 498);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
}

TEST_F(EditingTest, CommandsThatNeedASelectionBeepWithoutOne) {
  Add(AND);
  void (*commands[])() = {DuplicateSelection, InvertSelection, ConvertDeMorgan};
  for (auto command : commands) command();
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
}

// Gates get inputA and inputB swapped; the flip-flop keeps its inputs. Positions are mirrored in
// the box, with y going from 120 to 164, and a second inversion restores both.
TEST_F(EditingTest, InvertFlipsPositionsAndGateInputsOnly) {
  int gate = Add(AND, 5, 6, 10, 120);
  int ff = Add(FLIP_FLOP, 5, 6, 40, 120);
  Select({gate, ff}, {0, 100, 300, 200});
  InvertSelection();
  EXPECT_EQ(circuit.rows[gate].y, 164);
  EXPECT_EQ(circuit.rows[gate].inputA, 6);
  EXPECT_EQ(circuit.rows[ff].inputA, 5);
  InvertSelection();
  EXPECT_EQ(circuit.rows[gate].y, 120);
  EXPECT_EQ(circuit.rows[gate].inputA, 5);
}

// NAND, NOR and NOT swap with their DeMorgan forms, while AND and XOR have no counterpart and stay
// as they are.
TEST_F(EditingTest, DeMorganTwiceRestoresEveryType) {
  for (int t : {NAND, NOR, NOT, NAND_DEMORGAN, AND, XOR}) Add(t);
  for (int i = 0; i < circuit.count; ++i) circuit.rows[i].selected = TRUE_VALUE;
  circuit.selectionBox = {0, 0, 600, 400};
  ConvertDeMorgan();
  EXPECT_EQ(circuit.rows[0].type, NAND_DEMORGAN);
  EXPECT_EQ(circuit.rows[1].type, NOR_DEMORGAN);
  EXPECT_EQ(circuit.rows[2].type, NOT_DEMORGAN);
  EXPECT_EQ(circuit.rows[3].type, NAND);
  EXPECT_EQ(circuit.rows[4].type, AND);
  ConvertDeMorgan();
  const int want[] = {NAND, NOR, NOT, NAND_DEMORGAN, AND, XOR};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(circuit.rows[i].type, want[i]);
}

// With no selection the last row goes, and any input that named it becomes -1. Emptying the
// circuit clears modified, and deleting from an empty circuit is silent.
TEST_F(EditingTest, DeleteWithoutSelectionRemovesTheLastRowAndItsWires) {
  int b = Add(BUTTON);
  Add(NOT, b);
  int last = Add(AND);
  circuit.rows[1].inputA = static_cast<int16_t>(last);
  DeleteObjects();
  EXPECT_EQ(circuit.count, 2);
  EXPECT_EQ(circuit.rows[1].inputA, -1);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  DeleteObjects();
  DeleteObjects();
  EXPECT_EQ(circuit.count, 0);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  DeleteObjects();  // nothing left: no beep
  EXPECT_EQ(Beeps(), 0);
}

// After undo, row g again reads its input from n, so the undo copy holds the wiring from before
// the delete.
TEST_F(EditingTest, DeleteSelectionThenUndoBringsEverythingBack) {
  int b = Add(BUTTON);
  int n = Add(NOT, b);
  int g = Add(AND, n, b);
  Select({n}, {1, 1, 40, 40});
  DeleteObjects();
  ASSERT_EQ(circuit.count, 2);
  EXPECT_FALSE(SelectionExists());
  SwapUndo();
  ASSERT_EQ(circuit.count, 3);
  EXPECT_EQ(circuit.rows[g].inputA, n);
}

TEST_F(EditingTest, KillAllEmptiesAndUndoBringsItBack) {
  Add(AND);
  Add(OR);
  KillAll();  // not modified: asks nothing
  EXPECT_EQ(circuit.count, 0);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  SwapUndo();
  EXPECT_EQ(circuit.count, 2);
}

// The queued Esc answers the keep-changes question that a modified circuit raises.
TEST_F(EditingTest, KillAllCancelledAtTheQuestionKeepsTheCircuit) {
  Script s;
  s.Key(KEY_ESC);
  Run(s);
  Add(AND);
  circuit.modified = TRUE_VALUE;
  KillAll();
  EXPECT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
}

TEST_F(EditingTest, InsertPlacesTheFileAtThePointerAndSelectsIt) {
  // Rows are written as type, x, y, inputA, inputB and state. The second row's input 0 names the
  // file's first row, which becomes row 1 once the file is appended behind the existing row.
  WriteFileBytes("PART.VTX", "2\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t60\t0\t-1\t-1\r\n");
  Script s;
  s.Type("PART").Key(KEY_ENTER);
  Run(s);
  Add(AND, -1, -1, 0, 0);
  InsertCommand(203, 301);
  ASSERT_EQ(circuit.count, 3);
  // Box before the move: (96, 48, 170, 80); its top-left goes to (200, 300).
  EXPECT_EQ(circuit.selectionBox.x0, 200);
  EXPECT_EQ(circuit.selectionBox.y0, 300);
  EXPECT_EQ(circuit.selectionBox.x1, 274);
  EXPECT_EQ(circuit.selectionBox.y1, 332);
  // Every inserted row moves by the box's offset, (104, 252): file row (100, 52) goes to (204,
  // 304).
  EXPECT_EQ(circuit.rows[1].x, 204);
  EXPECT_EQ(circuit.rows[1].y, 304);
  EXPECT_EQ(circuit.rows[2].inputA, 1);
  EXPECT_TRUE(circuit.rows[1].selected && circuit.rows[2].selected);
  EXPECT_FALSE(circuit.rows[0].selected);
}

// An empty file adds and moves nothing, yet the old selection is dropped and modified is set.
TEST_F(EditingTest, InsertingAnEmptyFileMovesNothingAndClearsTheSelection) {
  WriteFileBytes("NONE.VTX", "0\r\n");
  Script s;
  s.Type("NONE").Key(KEY_ENTER);
  Run(s);
  Add(AND, -1, -1, 40, 40);
  Select({0}, {30, 30, 80, 80});
  InsertCommand(200, 200);
  EXPECT_EQ(circuit.rows[0].x, 40);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
}

TEST_F(EditingTest, GridToggles) {
  ToggleGrid();
  EXPECT_TRUE(drawing.gridOn);
  ToggleGrid();
  EXPECT_FALSE(drawing.gridOn);
  // The grid is a display setting, so toggling it leaves the circuit unmodified.
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
}

}  // namespace
}  // namespace vtx::test
