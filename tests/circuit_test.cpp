/*
 * Tests of the circuit model: the per-type size tables, the geometry derived from an object's
 * position (body and drop boxes, pins, centre, input zones), and the edits on the shared `circuit`
 * rows. Some objects are built on the stack and passed to pure geometry functions. Others go
 * through the fixture's `Add`, which writes into `circuit.rows`. `DisconnectObject` marks a row
 * `DELETED` and clears references to it, and a later `CompactCircuit` removes the marked rows and
 * renumbers what is left, so the two must be called in that order.
 */
#include "model/circuit.h"

#include "test_support.h"

namespace vtx::test {
namespace {

class CircuitTest : public ProgramTest {};

TEST_F(CircuitTest, TypeTablesMatchTheObjectTypes) {
  struct Case { int type, width, height; } cases[] = {
      {DELETED, 26, 17}, {AND, 22, 17}, {OR, 22, 17}, {NOT, 22, 15}, {BUTTON, 22, 7},
      {NAND, 26, 17}, {NOR, 26, 17}, {XOR, 26, 17}, {LATCH, 22, 17}, {FLIP_FLOP, 22, 17},
      {NODE, 4, 5}, {CLOCK, 22, 17}, {TERMINAL, 4, 7}, {NAND_DEMORGAN, 26, 17},
      {NOR_DEMORGAN, 26, 17}, {NOT_DEMORGAN, 22, 15}, {LABEL, 18, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(TypeWidth[c.type], c.width) << c.type;
    EXPECT_EQ(TypeHeight[c.type], c.height) << c.type;
  }
}

// Each body is centred vertically on y+8.5: a NODE of height 5 at y=200 spans 206..211, and a NOT
// of height 15 spans 201..216.
TEST_F(CircuitTest, BodyBoxesAreCentredOnYPlusEightAndAHalf) {
  struct Case { int type, x0, y0, x1, y1; } cases[] = {
      {NODE, 103, 206, 108, 211},      // answers for y+6..y+10, x+3..x+7
      {TERMINAL, 103, 205, 108, 212},  // y+5..y+11
      {BUTTON, 103, 205, 122, 212},
      {AND, 103, 200, 122, 217},       // y..y+16
      {NAND, 103, 200, 126, 217},
      {NOT, 103, 201, 122, 216},
  };
  for (const auto& c : cases) {
    CircuitObject o{static_cast<int16_t>(c.type), 100, 200, -1, -1, -1, 0};
    Box b = BodyBox(o);
    EXPECT_EQ(b.x0, c.x0) << c.type;
    EXPECT_EQ(b.y0, c.y0) << c.type;
    EXPECT_EQ(b.x1, c.x1) << c.type;
    EXPECT_EQ(b.y1, c.y1) << c.type;
    // In every case the drop box reaches 3 pixels further right than the body.
    EXPECT_EQ(DropBox(o).x1, c.x1 + 3);
  }
}

TEST_F(CircuitTest, PinsAndCentre) {
  CircuitObject gate{AND, 100, 200, -1, -1, -1, 0};
  CircuitObject inv{NOT, 100, 200, -1, -1, -1, 0};
  CircuitObject node{NODE, 100, 200, -1, -1, -1, 0};
  // An AND at (100,200) has its output at x+22, mid-height y+8, and its two inputs a quarter above
  // and below it, at y+4 and y+12.
  EXPECT_EQ(OutputPin(gate).x, 122);
  EXPECT_EQ(OutputPin(gate).y, 208);
  EXPECT_EQ(InputPinA(gate).y, 204);
  EXPECT_EQ(InputPinB(gate).y, 212);
  EXPECT_EQ(InputPinA(inv).y, 208);
  EXPECT_EQ(InputPinA(node).x, 104);
  EXPECT_EQ(OutputPin(node).x, 104);
  EXPECT_EQ(Centre(node).x, 104);  // body width raised to 8
  EXPECT_EQ(Centre(gate).x, 111);
  EXPECT_EQ(Centre(gate).y, 208);
}

// For an AND, the input zone covers x 99..102; y 202..207 selects input A and 208..214 selects B,
// and anything outside gives NONE. A BUTTON has no input, so it always gives NONE.
TEST_F(CircuitTest, InputZoneHalvesAndOneInputTypes) {
  CircuitObject gate{AND, 100, 200, -1, -1, -1, 0};
  CircuitObject inv{NOT, 100, 200, -1, -1, -1, 0};
  CircuitObject button{BUTTON, 100, 200, -1, -1, -1, 0};
  struct Case { const CircuitObject* o; int px, py; ZoneHalf want; } cases[] = {
      {&gate, 99, 202, ZoneHalf::A},  {&gate, 102, 207, ZoneHalf::A}, {&gate, 100, 208, ZoneHalf::B},
      {&gate, 100, 214, ZoneHalf::B}, {&gate, 98, 205, ZoneHalf::NONE}, {&gate, 103, 205, ZoneHalf::NONE},
      {&gate, 100, 201, ZoneHalf::NONE}, {&gate, 100, 215, ZoneHalf::NONE},
      {&inv, 100, 212, ZoneHalf::A},  {&button, 100, 205, ZoneHalf::NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(InputZoneAt(*c.o, c.px, c.py), c.want) << c.px << "," << c.py;
  // The offsets match the pin heights above: 4 and 12 for the two inputs, and 8 for the single
  // input of a NOT.
  EXPECT_EQ(WireStartOffset(gate, ZoneHalf::A), 4);
  EXPECT_EQ(WireStartOffset(gate, ZoneHalf::B), 12);
  EXPECT_EQ(WireStartOffset(inv, ZoneHalf::A), 8);
}

TEST_F(CircuitTest, CompactingRemovesSeveralRowsAndRenumbers) {
  for (int i = 0; i < 10; ++i) Add(NOT);
  circuit.rows[9].inputA = 8;  // old row 8 -> new row 5
  circuit.rows[8].inputA = 1;  // row 1 is kept in place
  circuit.rows[6].inputA = 6;  // self-fed NOT keeps its loop, renumbered
  // Rows 0,1,4,5,6,8,9 survive and become rows 0..6, so old 6→4, old 8→5 and old 9→6.
  for (int k : {2, 3, 7}) DisconnectObject(k);
  CompactCircuit();
  ASSERT_EQ(circuit.count, 7);
  EXPECT_EQ(circuit.rows[6].inputA, 5);
  EXPECT_EQ(circuit.rows[5].inputA, 1);
  EXPECT_EQ(circuit.rows[4].inputA, 4);
  for (int i = 0; i < circuit.count; ++i) {
    EXPECT_NE(circuit.rows[i].type, DELETED);
    // Compaction also moves `previousState` along with each row.
    EXPECT_EQ(circuit.previousState[i], circuit.rows[i].state);
  }
}

TEST_F(CircuitTest, DisconnectClearsReferencesButNotLabelText) {
  int src = Add(BUTTON);
  int gate = Add(AND, src, src);
  // The label packs its text into its state and input fields, so disconnecting the button must not
  // read those fields as row numbers.
  int label = Add(LABEL, 0, 0, 0, 0, 'H' | ('i' << 8));  // two characters: inputs hold 0
  DisconnectObject(src);
  EXPECT_EQ(circuit.rows[src].type, DELETED);
  EXPECT_EQ(circuit.rows[gate].inputA, -1);
  EXPECT_EQ(circuit.rows[gate].inputB, -1);
  EXPECT_EQ(circuit.rows[label].inputA, 0);
  EXPECT_EQ(circuit.rows[label].inputB, 0);
  CompactCircuit();
  EXPECT_EQ(circuit.count, 2);
  EXPECT_EQ(circuit.rows[1].inputA, 0);  // label text is never renumbered
}

TEST_F(CircuitTest, RemovingTheLastRowWithoutCompaction) {
  int a = Add(BUTTON);
  int b = Add(NOT, a);
  Add(AND, b, a);
  // The count is lowered before the call, so the row removed lies past the live count and
  // `DisconnectObject` leaves the count as it is.
  --circuit.count;
  DisconnectObject(circuit.count);
  Add(AND, 1, 1);
  circuit.count = 3;
  --circuit.count;
  DisconnectObject(circuit.count);
  EXPECT_EQ(circuit.count, 2);
  EXPECT_EQ(circuit.rows[1].inputA, 0);
  EXPECT_EQ(circuit.rows[2].type, DELETED);
}

TEST_F(CircuitTest, DeselectAllClearsBoxAndFlags) {
  DeselectAll();
  EXPECT_FALSE(SelectionExists());
  Add(AND);
  circuit.rows[0].selected = TRUE_VALUE;
  circuit.selectionBox = {1, 2, 3, 4};
  EXPECT_TRUE(SelectionExists());
  DeselectAll();
  EXPECT_EQ(circuit.rows[0].selected, FALSE_VALUE);
  EXPECT_EQ(circuit.selectionBox.x0, 0);
  EXPECT_EQ(circuit.selectionBox.y1, 0);
}

TEST_F(CircuitTest, LabelTextKeepsTheEarlierByteLow) {
  CircuitObject o{LABEL, 0, 0, 0, 0, 0, 0};
  const uint8_t text[6] = {'H', 'i', 0xE9, '!', 'x', 0};
  SetLabelText(o, text);
  // The text fills 16-bit words with the earlier byte low: 'H','i' give 'H'+256*'i', and 0xE9,'!'
  // give 0x21E9.
  EXPECT_EQ(o.state, 'H' + 256 * 'i');
  EXPECT_EQ(o.inputA, 0x21E9);
  uint8_t back[6];
  GetLabelText(o, back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], text[i]);
  const uint8_t high[6] = {'a', 0xE9, 0, 0, 0, 0};
  SetLabelText(o, high);
  // With 0xE9 as the high byte, the signed word comes out negative.
  EXPECT_LT(o.state, 0);
}

}  // namespace
}  // namespace vtx::test
