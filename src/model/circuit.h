// The circuit table: every object the user has placed, their connections and
// logic states, in one fixed-size global that every unit reads directly.
#pragma once
#include <cstdint>

namespace vtx {

constexpr int MAX_OBJECTS = 500;
constexpr int FILE_NAME_SIZE = 131;  // 127 bytes of command tail + ".VTX"

using ObjectIndex = int16_t;  // row number from 0; -1 = none
using Truth = int16_t;        // -1 (all bits set) = true, 0 = false
constexpr Truth TRUE_VALUE = -1;
constexpr Truth FALSE_VALUE = 0;

enum ObjectType : int16_t {
  DELETED = 0,  // transient removal mark, only between DisconnectObject and CompactCircuit
  AND = 1,
  OR = 2,
  NOT = 3,
  BUTTON = 4,
  NAND = 5,
  NOR = 6,
  XOR = 7,
  LATCH = 8,      // A = data, B = enable
  FLIP_FLOP = 9,  // A = data, B = clock
  NODE = 10,
  CLOCK = 11,
  TERMINAL = 12,
  NAND_DEMORGAN = 13,
  NOR_DEMORGAN = 14,
  NOT_DEMORGAN = 15,
  LABEL = 16,  // keeps six text bytes in state, inputA and inputB
};
constexpr int TYPE_COUNT = 17;  // entries of the per-type tables, DELETED included

// Distance from x to the output pin; raised to at least 8 it is the body width.
extern const int16_t TypeWidth[TYPE_COUNT];
// Height of the body box.
extern const int16_t TypeHeight[TYPE_COUNT];

struct CircuitObject {
  int16_t type;      // ObjectType (kept as a plain number: files may hold anything)
  int16_t x;         // left edge of the picture, screen pixels
  int16_t y;         // top edge of the picture, screen pixels
  int16_t inputA;    // source row of input A, -1 unconnected; LABEL: text bytes 3, 4
  int16_t inputB;    // source row of input B, -1 unconnected; LABEL: text bytes 5, 6
  int16_t state;     // output truth value; LABEL: text bytes 1, 2
  int16_t selected;  // truth value: part of the current selection
};

struct SelectionBox {
  int16_t x0, y0, x1, y1;  // all four 0 = no box; y1 != 0 means a selection exists
};

// A version of the table: the undo snapshot, and the table as last loaded or
// saved. The file name travels with it, so that restoring a version also
// restores the file it belongs to.
struct UndoSnapshot {
  int16_t count;                        // count at the time of the snapshot
  CircuitObject rows[MAX_OBJECTS];      // all seven fields of every row
  SelectionBox selectionBox;
  char fileName[FILE_NAME_SIZE + 1];
};

struct Circuit {
  int16_t count;                        // rows in use, 0..MAX_OBJECTS
  CircuitObject rows[MAX_OBJECTS];      // rows 0..count-1 in creation order
  Truth previousState[MAX_OBJECTS];     // state at the last stimulus, for edge detection
  Truth modified;                       // changes not saved
  SelectionBox selectionBox;
  UndoSnapshot undo;
  UndoSnapshot saved;                   // the table as last loaded or saved
};

extern Circuit circuit;
// The current file, starting with '.' when there is none; one byte more than
// the longest name, so it always ends with a NUL. It names the table, so it
// lives beside it and travels with its versions.
extern char fileName[FILE_NAME_SIZE + 1];

// Puts the table back to its start-up contents (empty, nothing modified).
void ResetCircuit();

// No current file: fileName is ".VTX".
void ResetFileName();

// Commands that remove or renumber rows (delete, undo, load, insert, Kill
// All) announce it here; a gesture in progress names a row by number, so the
// main loop ends it when the count has moved.
extern uint32_t rowsRenumbered;
inline void AnnounceRenumbering() { ++rowsRenumbered; }

// Whatever changes the table outside the logic evaluation (rows added,
// removed, rewired or retyped, label text, states or previous states set,
// the whole table replaced) announces it here. The evaluation keeps what it
// learnt about the table between calls and takes the table in again only
// when the count has moved, instead of comparing every row at every call.
extern uint32_t circuitEdits;
inline void AnnounceEdit() { ++circuitEdits; }

// --- Types and geometry: every hit test and every wire uses these. ---

bool IsLabel(const CircuitObject& o);
// AND, OR, NAND, NOR, XOR, LATCH, FLIP_FLOP, NAND_DEMORGAN, NOR_DEMORGAN.
bool HasTwoInputs(int type);
// NOT, NOT_DEMORGAN, NODE, TERMINAL: both halves of the input zone mean input A.
bool HasOneInput(int type);
// Every type but BUTTON, CLOCK and LABEL has an input zone.
bool HasInputZone(int type);
// True for the types whose inputs may hold row references (not LABEL).
bool HasReferences(const CircuitObject& o);

struct Point {
  int x, y;
};
struct Box {  // half-open: x0 <= px < x1, y0 <= py < y1
  int x0, y0, x1, y1;
  bool Contains(int px, int py) const { return px >= x0 && px < x1 && py >= y0 && py < y1; }
};

// Width and height per type for any stored number (out-of-range types use DELETED's).
int WidthOf(int type);
int HeightOf(int type);
int BodyWidth(int type);  // max(TypeWidth, 8)

Point OutputPin(const CircuitObject& o);
Point InputPinA(const CircuitObject& o);  // valid for types with an input zone
Point InputPinB(const CircuitObject& o);  // valid for two-input types

enum class ZoneHalf { NONE, A, B };
// Which input a press at (px, py) would wire: the upper half of the zone is
// A, the lower half B, except one-input types where both halves mean A.
ZoneHalf InputZoneAt(const CircuitObject& o, int px, int py);
// The raw zone halves, before the one-input rule: 1 upper, 2 lower, 0 none.
int InputZoneHalf(const CircuitObject& o, int px, int py);
// y offset of the pin the rubber band starts from for a zone half.
int WireStartOffset(const CircuitObject& o, ZoneHalf half);

Box BodyBox(const CircuitObject& o);
Box DropBox(const CircuitObject& o);  // body box widened by 3 pixels on the right
Point Centre(const CircuitObject& o);

// --- Label text: six bytes, two per field, the earlier byte low. ---
void SetLabelText(CircuitObject& o, const uint8_t text[6]);
void GetLabelText(const CircuitObject& o, uint8_t text[6]);

// --- Table operations. ---
void DeselectAll();
void DisconnectObject(int k);
void CompactCircuit();
bool SelectionExists();

}  // namespace vtx
