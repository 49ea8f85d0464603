/*
 * Holds the global circuit table and the per-type geometry that hit tests and wires share: sizes,
 * pins, input zones and boxes, all worked out from a row's x, y and type. It also packs label text
 * into three numeric fields. It removes rows in two steps: DisconnectObject marks a row DELETED
 * and clears references to it, then CompactCircuit closes the gaps and renumbers references. Each
 * change to the table calls AnnounceEdit.
 */
#include "model/circuit.h"

#include <cstring>

namespace vtx {

//                                   DEL AND OR NOT BUT NAND NOR XOR LAT FF NODE CLK TERM NAND' NOR' NOT' LABEL
const int16_t TypeWidth[TYPE_COUNT] = {26, 22, 22, 22, 22, 26, 26, 26, 22, 22, 4, 22, 4, 26, 26, 22, 18};
const int16_t TypeHeight[TYPE_COUNT] = {17, 17, 17, 15, 7, 17, 17, 17, 17, 17, 5, 17, 7, 17, 17, 15, 10};

Circuit circuit;
char fileName[FILE_NAME_SIZE + 1];
uint32_t rowsRenumbered;
uint32_t circuitEdits;

void ResetFileName() {
  std::memset(fileName, 0, sizeof fileName);
  std::strcpy(fileName, ".VTX");
}

void ResetCircuit() {
  std::memset(&circuit, 0, sizeof circuit);
  AnnounceEdit();
}

bool IsLabel(const CircuitObject& o) { return o.type == LABEL; }

bool HasTwoInputs(int type) {
  switch (type) {
    case AND: case OR: case NAND: case NOR: case XOR: case LATCH: case FLIP_FLOP:
    case NAND_DEMORGAN: case NOR_DEMORGAN:
      return true;
    default:
      return false;
  }
}

bool HasOneInput(int type) {
  return type == NOT || type == NOT_DEMORGAN || type == NODE || type == TERMINAL;
}

bool HasInputZone(int type) { return type != BUTTON && type != CLOCK && type != LABEL; }

bool HasReferences(const CircuitObject& o) { return o.type != LABEL; }

// A stored type outside 0..TYPE_COUNT-1 reads DELETED's slot, so the table lookups stay in range.
static int TypeSlot(int type) { return type >= 0 && type < TYPE_COUNT ? type : DELETED; }

int WidthOf(int type) { return TypeWidth[TypeSlot(type)]; }
int HeightOf(int type) { return TypeHeight[TypeSlot(type)]; }
// NODE and TERMINAL are only 4 wide to their output pin, but their body box still gets 8 pixels.
int BodyWidth(int type) { return WidthOf(type) < 8 ? 8 : WidthOf(type); }

Point OutputPin(const CircuitObject& o) { return {o.x + WidthOf(o.type), o.y + 8}; }

Point InputPinA(const CircuitObject& o) {
  if (o.type == NODE || o.type == TERMINAL) return {o.x + 4, o.y + 8};
  if (o.type == NOT || o.type == NOT_DEMORGAN) return {o.x, o.y + 8};
  return {o.x, o.y + 4};
}

Point InputPinB(const CircuitObject& o) { return {o.x, o.y + 12}; }

// The zone is the 4-pixel strip x-1..x+2: rows y+2..y+7 give 1 and y+8..y+14 give 2. For an object
// at (100, 50), a press at (101, 60) falls in 58..64 and gives 2.
int InputZoneHalf(const CircuitObject& o, int px, int py) {
  if (px < o.x - 1 || px > o.x + 2) return 0;
  if (py >= o.y + 2 && py <= o.y + 7) return 1;
  if (py >= o.y + 8 && py <= o.y + 14) return 2;
  return 0;
}

ZoneHalf InputZoneAt(const CircuitObject& o, int px, int py) {
  if (!HasInputZone(o.type)) return ZoneHalf::NONE;
  int half = InputZoneHalf(o, px, py);
  if (half == 0) return ZoneHalf::NONE;
  if (half == 2 && !HasOneInput(o.type)) return ZoneHalf::B;
  return ZoneHalf::A;
}

int WireStartOffset(const CircuitObject& o, ZoneHalf half) {
  if (HasOneInput(o.type)) return 8;
  return half == ZoneHalf::B ? 12 : 4;
}

Box BodyBox(const CircuitObject& o) {
  int w = BodyWidth(o.type), h = HeightOf(o.type);
  // Centres the body in the 17-pixel cell; for NOT (height 15) it spans y+1 to y+16.
  return {o.x + 3, o.y + (17 - h) / 2, o.x + w, o.y + (h + 17) / 2};
}

Box DropBox(const CircuitObject& o) {
  Box b = BodyBox(o);
  b.x1 += 3;
  return b;
}

Point Centre(const CircuitObject& o) { return {o.x + BodyWidth(o.type) / 2, o.y + 8}; }

void SetLabelText(CircuitObject& o, const uint8_t t[6]) {
  AnnounceEdit();
  // The earlier byte is low: t[0] = 0x41 and t[1] = 0x42 give state 0x4241.
  o.state = static_cast<int16_t>(t[0] | (t[1] << 8));
  o.inputA = static_cast<int16_t>(t[2] | (t[3] << 8));
  o.inputB = static_cast<int16_t>(t[4] | (t[5] << 8));
}

void GetLabelText(const CircuitObject& o, uint8_t t[6]) {
  const int16_t fields[3] = {o.state, o.inputA, o.inputB};
  for (int i = 0; i < 3; ++i) {
    t[2 * i] = static_cast<uint8_t>(fields[i] & 0xFF);
    t[2 * i + 1] = static_cast<uint8_t>((fields[i] >> 8) & 0xFF);
  }
}

void DeselectAll() {
  circuit.selectionBox = {0, 0, 0, 0};
  for (int i = 0; i < circuit.count; ++i) circuit.rows[i].selected = FALSE_VALUE;
}

// Only y1 is tested; DeselectAll clears all four.
bool SelectionExists() { return circuit.selectionBox.y1 != 0; }

void DisconnectObject(int k) {
  if (k < 0 || k >= MAX_OBJECTS) return;
  AnnounceEdit();
  circuit.rows[k].type = DELETED;
  for (int j = 0; j < circuit.count; ++j) {
    CircuitObject& o = circuit.rows[j];
    // A LABEL's inputs hold text bytes that could equal k, so they are left alone.
    if (!HasReferences(o)) continue;
    if (o.inputA == k) o.inputA = -1;
    if (o.inputB == k) o.inputB = -1;
  }
}

void CompactCircuit() {
  AnnounceEdit();
  int i = 0;
  while (i < circuit.count) {
    if (circuit.rows[i].type != DELETED) {
      ++i;
      continue;
    }
    // The index i is not advanced, so the row shifted into slot i is checked next.
    for (int j = i + 1; j < circuit.count; ++j) circuit.rows[j - 1] = circuit.rows[j];
    --circuit.count;
    for (int j = 0; j < circuit.count; ++j) {
      CircuitObject& o = circuit.rows[j];
      if (!HasReferences(o)) continue;
      // References above the removed row drop by one: deleting row 2 of 5 turns 4 into 3.
      if (o.inputA > i) --o.inputA;
      if (o.inputB > i) --o.inputB;
    }
  }
  // The old previousState entries belonged to the old row numbers, so each is set again from its
  // row's current state.
  for (int r = 0; r < circuit.count; ++r) circuit.previousState[r] = circuit.rows[r].state;
}

}  // namespace vtx
