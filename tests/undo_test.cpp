/*
 * Checks that SaveUndo stores a copy of the circuit and that SwapUndo exchanges it with the live
 * one, so a second swap redoes the change. The cases cover an addition, a deletion with its links
 * and selection, rows past the count, a clock edge from a restored state, and a swap with nothing
 * changed.
 */
#include "model/undo.h"

#include "model/logic.h"
#include "test_support.h"

namespace vtx::test {
namespace {

class UndoTest : public ProgramTest {};

TEST_F(UndoTest, UndoAfterAddRemovesAndSecondUndoRestores) {
  Add(BUTTON, -1, -1, 8, 8);
  SaveUndo();
  Add(AND, 0, -1, 40, 52);
  // The snapshot holds only the button; the swap moves the two-row version into the snapshot, so
  // the next swap brings it back.
  SwapUndo();
  EXPECT_EQ(circuit.count, 1);
  SwapUndo();
  ASSERT_EQ(circuit.count, 2);
  EXPECT_EQ(circuit.rows[1].type, AND);
  EXPECT_EQ(circuit.rows[1].x, 40);
  EXPECT_EQ(circuit.rows[1].y, 52);
  EXPECT_EQ(circuit.rows[1].inputA, 0);
}

TEST_F(UndoTest, UndoOfADeleteBringsBackRowsAndConnections) {
  int b = Add(BUTTON);
  int n = Add(NOT, b);
  int g = Add(AND, n, b);
  circuit.rows[n].selected = TRUE_VALUE;
  circuit.selectionBox = {10, 10, 50, 50};
  SaveUndo();
  DisconnectObject(n);
  DeselectAll();
  // Compacting drops the NOT and shifts the AND from index 2 to 1, with its link to the NOT
  // cleared; the swap must restore the old indices.
  CompactCircuit();
  ASSERT_EQ(circuit.count, 2);
  EXPECT_EQ(circuit.rows[1].inputA, -1);
  SwapUndo();
  ASSERT_EQ(circuit.count, 3);
  EXPECT_EQ(circuit.rows[n].type, NOT);
  EXPECT_EQ(circuit.rows[g].inputA, n);
  EXPECT_EQ(circuit.rows[g].inputB, b);
  EXPECT_EQ(circuit.selectionBox.x1, 50);
  EXPECT_EQ(circuit.rows[n].selected, TRUE_VALUE);
}

TEST_F(UndoTest, TwoSwapsRestoreEveryRowEvenBeyondCount) {
  for (int i = 0; i < 3; ++i) Add(NOT, -1, -1, i, i);
  SaveUndo();
  circuit.count = 0;  // Kill All
  for (int i = 0; i < 5; ++i) Add(XOR, -1, -1, 100 + i, 7);
  Circuit before = circuit;
  SwapUndo();
  SwapUndo();
  EXPECT_EQ(circuit.count, before.count);
  // The loop runs to MAX_OBJECTS, so the exchange must cover the whole row array, not only the
  // first count rows.
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    EXPECT_EQ(circuit.rows[i].type, before.rows[i].type) << i;
    EXPECT_EQ(circuit.rows[i].x, before.rows[i].x) << i;
  }
}

TEST_F(UndoTest, PreviousStateIsNotExchangedSoTheRestoredEdgeClocks) {
  int b = Add(BUTTON, -1, -1, 0, 0, TRUE_VALUE);
  int ff = Add(FLIP_FLOP, -1, b, 0, 0, FALSE_VALUE);
  SaveUndo();  // button true in the snapshot
  circuit.rows[b].state = FALSE_VALUE;
  circuit.previousState[b] = FALSE_VALUE;
  SwapUndo();  // restored true against a false previous state: a rising edge
  // The flip-flop was stored false, so reading true means it switched on the edge the swap
  // produced.
  EXPECT_TRUE(IsTrue(ff));
}

TEST_F(UndoTest, UndoRightAfterTheFirstSnapshotChangesNothing) {
  Add(AND);
  SaveUndo();
  // The snapshot equals the circuit here, so the swap exchanges two identical copies.
  SwapUndo();
  EXPECT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.rows[0].type, AND);
}

}  // namespace
}  // namespace vtx::test
