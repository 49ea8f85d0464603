#include "display/drawing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "test_support.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "platform/png_writer.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"

namespace vtx::test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of a straight run between two points on one row or column,
// as far as they lie on the screen.
void Segment(Pixels& p, int x0, int y0, int x1, int y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x >= 0 && x < 640 && y >= 0 && y < 480) p.insert({x, y});
}

// The shown pixels of page value `value` at y >= `top`.
Pixels WithValue(int value, int top = 0) {
  Pixels p;
  for (int y = top; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (ShownValue(x, y) == value) p.insert({x, y});
  return p;
}

constexpr int GREEN = 1, RED = 2;  // page values of colours 5 and 10
constexpr int BAR = 13;            // first row below the top bar

class DrawingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InitScreen();
    MakeStandInArtwork();
  }
  void TearDown() override {
    DumpScreenOnFailure(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ProgramTest::TearDown();
  }
  static void Name(const char* name) {
    std::memset(fileName, 0, sizeof fileName);
    std::strcpy(fileName, name);
  }
  // The title's characters, read at their 7-pixel spacing from x.
  static std::string ReadTitle(int x, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(ReadCell(x + 7 * k, 0, 15));
    return s;
  }
};

// --- Wires drawn on their own ---

TEST_F(DrawingTest, AWireToTheRightRunsThroughTheMiddleColumn) {
  DrawWire(100, 50, 20, 30, TRUE_VALUE);
  Pixels expected;
  Segment(expected, 20, 30, 60, 30);
  Segment(expected, 60, 30, 60, 50);
  Segment(expected, 60, 50, 100, 50);
  EXPECT_EQ(WithValue(GREEN), expected);
  EXPECT_EQ(WithValue(RED).size(), 0u);
  EXPECT_EQ(WithValue(3).size(), 0u);
}

TEST_F(DrawingTest, AWireBackToTheLeftLoopsThroughTheMiddleRow) {
  DrawWire(50, 100, 150, 40, FALSE_VALUE);
  Pixels expected;
  Segment(expected, 150, 40, 151, 40);  // one pixel out of the output
  Segment(expected, 151, 40, 151, 70);  // to the middle row (40 + 100) / 2
  Segment(expected, 151, 70, 49, 70);   // back to one pixel left of the input
  Segment(expected, 49, 70, 49, 100);
  Segment(expected, 49, 100, 50, 100);  // into the input
  EXPECT_EQ(WithValue(RED), expected);
  EXPECT_EQ(WithValue(GREEN).size(), 0u);
}

TEST_F(DrawingTest, AnOutputStraightAboveTheInputGivesAVerticalLine) {
  DrawWire(80, 100, 80, 20, 5);  // any state but 0 is true
  Pixels expected;
  Segment(expected, 80, 20, 80, 100);
  EXPECT_EQ(WithValue(GREEN), expected);
}

TEST_F(DrawingTest, MiddlesAreHalvedTowardZero) {
  // (-3 + 2) / 2 is 0, not -1: the middle column lies on the screen.
  DrawWire(2, 20, -3, 10, TRUE_VALUE);
  Pixels forward;
  Segment(forward, 0, 10, 0, 10);
  Segment(forward, 0, 10, 0, 20);
  Segment(forward, 0, 20, 2, 20);
  EXPECT_EQ(WithValue(GREEN), forward);

  ResetScreen();
  InitScreen();
  // (-3 + 2) / 2 for the middle row: row 0, not row -1.
  DrawWire(100, -3, 200, 2, FALSE_VALUE);
  Pixels back;
  Segment(back, 200, 2, 201, 2);
  Segment(back, 201, 2, 201, 0);
  Segment(back, 201, 0, 99, 0);
  EXPECT_EQ(WithValue(RED), back);
}

// --- The full redraw ---

TEST_F(DrawingTest, AnEmptyCircuitShowsOnlyTheTopBar) {
  SetLitTitle(3);
  const int hidden = services.hideCount;
  RedrawAll();
  EXPECT_EQ(WithValue(GREEN, BAR).size() + WithValue(RED, BAR).size() + WithValue(3, BAR).size(), 0u)
      << "below the bar everything is colour 0";
  EXPECT_GT(CountValue(0, 0, 639, 12, 3), 0) << "the bar's paper";
  EXPECT_EQ(ReadText(540, 0, 3, 0), "500");
  EXPECT_EQ(LitTitle(), -1);
  EXPECT_EQ(screen.drawingPage, screen.shownPage);
  EXPECT_EQ(screen.penX, 633);
  EXPECT_EQ(screen.penY, 12);
  EXPECT_EQ(textColours.ink, 0);
  EXPECT_EQ(textColours.paper, 15);
  EXPECT_EQ(services.hideCount, hidden) << "the pointer is hidden as often as shown";
}

TEST_F(DrawingTest, EachRedrawStartsFromAClearedPageAndAlternatesPages) {
  Add(AND, -1, -1, 100, 100);
  Add(BUTTON, -1, -1, 100, 200);
  circuit.rows[0].inputA = 1;
  RedrawAll();
  const int first = screen.shownPage;
  EXPECT_EQ(ReadMarker(100, 100), AND);
  EXPECT_GT(WithValue(GREEN, BAR).size(), 0u);

  circuit.count = 0;
  RedrawAll();
  EXPECT_NE(screen.shownPage, first);
  EXPECT_EQ(WithValue(GREEN, BAR).size() + WithValue(3, BAR).size(), 0u);
}

TEST_F(DrawingTest, GridDotsAppearOnlyWhenTheGridIsOn) {
  RedrawAll();
  EXPECT_EQ(WithValue(RED, BAR).size(), 0u);
  drawing.gridOn = TRUE_VALUE;
  RedrawAll();
  EXPECT_EQ(ShownValue(8, 16), RED);
  EXPECT_EQ(ShownValue(32, 32), 3);
  EXPECT_EQ(ShownValue(9, 16), 0);
  EXPECT_EQ(WithValue(RED, BAR).size() + WithValue(3, BAR).size(), 80u * 58);
}

TEST_F(DrawingTest, ObjectsShowTheirPicturesInTableOrder) {
  for (int t = AND; t <= NOT_DEMORGAN; ++t) Add(t, -1, -1, 40 * t, 100, FALSE_VALUE);
  Add(BUTTON, -1, -1, 40, 200, TRUE_VALUE);
  Add(TERMINAL, -1, -1, 80, 200, TRUE_VALUE);
  RedrawAll();
  for (int t = AND; t <= NOT_DEMORGAN; ++t) EXPECT_EQ(ReadMarker(40 * t, 100), t) << "type " << t;
  EXPECT_EQ(ReadMarker(40, 200), BUTTON_ON_MARK);
  EXPECT_EQ(ReadMarker(80, 200), TERMINAL_ON_MARK);
}

TEST_F(DrawingTest, ALaterObjectCoversAnEarlierOne) {
  MakeSolid(artwork.objectImages[AND], 22, 17, 5);
  MakeSolid(artwork.objectImages[OR], 22, 17, 10);
  Add(AND, -1, -1, 100, 200);
  Add(OR, -1, -1, 110, 200);
  Add(OR, -1, -1, 300, 200);
  Add(AND, -1, -1, 310, 200);
  RedrawAll();
  EXPECT_EQ(ShownValue(115, 208), RED) << "OR drawn after AND";
  EXPECT_EQ(ShownValue(105, 208), GREEN);
  EXPECT_EQ(ShownValue(315, 208), GREEN) << "AND drawn after OR";
  EXPECT_EQ(ShownValue(305, 208), RED);
}

TEST_F(DrawingTest, OnlyTheFifteenPictureTypesDrawAPicture) {
  for (int type : {0, 16, 17, -1, 255, -32768}) {  // DELETED, LABEL and numbers of no type
    ResetScreen();
    InitScreen();
    DrawObjectImage(100, 100, type);
    EXPECT_EQ(WithValue(3).size(), 0u) << "type " << type;
  }
  DrawObjectImage(100, 100, NOT_DEMORGAN);
  EXPECT_EQ(ReadMarker(100, 100), NOT_DEMORGAN);

  // Rows with numbers that name no type are passed over by the redraw.
  ResetScreen();
  InitScreen();
  Add(0, -1, -1, 100, 100);
  Add(99, 0, 0, 200, 100);
  Add(-7, 1, -1, 300, 100);
  RedrawAll();
  EXPECT_EQ(WithValue(3, BAR).size() + WithValue(GREEN, BAR).size() + WithValue(RED, BAR).size(), 0u);
}

TEST_F(DrawingTest, LabelsShowTheirSixCharactersInInk15WithoutPaper) {
  drawing.gridOn = TRUE_VALUE;
  int label = Add(LABEL, 0, 0, 264, 256, 0);
  const uint8_t text[6] = {'H', 'i', '!', 0, 0, 0};
  SetLabelText(circuit.rows[label], text);
  Add(BUTTON, -1, -1, 100, 300);
  // Text bytes that happen to look like row 1 are never followed as a wire.
  circuit.rows[label].inputB = 1;
  RedrawAll();
  // Low byte of state, high byte, then inputA's and inputB's bytes the same way.
  EXPECT_EQ(ReadText(264, 256, 3, 15), "Hi!");
  EXPECT_EQ(ReadCell(264 + 6 * 3, 256, 15), 0);
  EXPECT_EQ(ReadCell(264 + 6 * 4, 256, 15), 1) << "inputB's low byte";
  EXPECT_EQ(ReadCell(264 + 6 * 5, 256, 15), 0);
  EXPECT_EQ(ShownValue(264, 256), RED) << "a grid dot shows where 'H' has no ink";
  EXPECT_EQ(WithValue(GREEN, BAR).size(), 0u) << "no wire";

  // Empty places draw glyph 0.
  circuit.rows[label].inputB = 0;
  RedrawAll();
  EXPECT_EQ(ReadCell(264 + 6 * 5, 256, 15), 0);
  EXPECT_EQ(ReadCell(264 + 6 * 6, 256, 15), ' ') << "six characters, no more";
}

// Where the wire into each input type ends, and where it starts for each source type.
TEST_F(DrawingTest, WiresRunFromOutputPinsToInputPins) {
  struct Input {
    int type;
    int ax, ay, bx, by;  // pin offsets; bx < 0: no input B
  } inputs[] = {
      {AND, 0, 4, 0, 12},  {OR, 0, 4, 0, 12},   {NAND, 0, 4, 0, 12},  {NOR, 0, 4, 0, 12},
      {XOR, 0, 4, 0, 12},  {LATCH, 0, 4, 0, 12}, {FLIP_FLOP, 0, 4, 0, 12},
      {NAND_DEMORGAN, 0, 4, 0, 12}, {NOR_DEMORGAN, 0, 4, 0, 12},
      {NOT, 0, 8, -1, 0},  {NOT_DEMORGAN, 0, 8, -1, 0}, {NODE, 4, 8, -1, 0}, {TERMINAL, 4, 8, -1, 0},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE("type " + std::to_string(in.type));
    circuit.count = 0;
    const int a = Add(BUTTON, -1, -1, 100, 52, TRUE_VALUE);   // output (122, 60)
    const int b = Add(BUTTON, -1, -1, 100, 392, FALSE_VALUE);  // output (122, 400)
    Add(in.type, a, b, 300, 200, FALSE_VALUE);
    RedrawAll();
    Pixels green, red;
    const int ax = 300 + in.ax, ay = 200 + in.ay, am = (122 + ax) / 2;
    Segment(green, 122, 60, am, 60);
    Segment(green, am, 60, am, ay);
    Segment(green, am, ay, ax, ay);
    if (in.bx >= 0) {
      const int bx = 300 + in.bx, by = 200 + in.by, bm = (122 + bx) / 2;
      Segment(red, 122, 400, bm, 400);
      Segment(red, bm, 400, bm, by);
      Segment(red, bm, by, bx, by);
    }
    EXPECT_EQ(WithValue(GREEN, BAR), green) << "input A, from a true source";
    EXPECT_EQ(WithValue(RED, BAR), red) << "input B, from a false source";
  }
}

TEST_F(DrawingTest, WiresStartAtTheSourcesOutputPin) {
  struct Source {
    int type, width;
  } sources[] = {{AND, 22},  {NAND, 26},        {XOR, 26},         {LATCH, 22}, {FLIP_FLOP, 22},
                 {NODE, 4},  {TERMINAL, 4},     {CLOCK, 22},       {BUTTON, 22}, {NOT, 22},
                 {NOR_DEMORGAN, 26}, {NOT_DEMORGAN, 22}};
  for (const Source& s : sources) {
    SCOPED_TRACE("source type " + std::to_string(s.type));
    circuit.count = 0;
    const int j = Add(s.type, -1, -1, 100, 100, TRUE_VALUE);
    Add(NOT, j, -1, 300, 100, TRUE_VALUE);
    RedrawAll();
    Pixels expected;
    Segment(expected, 100 + s.width, 108, 300, 108);  // level pins: a straight run
    EXPECT_EQ(WithValue(GREEN, BAR), expected);
  }
}

TEST_F(DrawingTest, AWireLoopsBackWhenItsSourceIsRightOfTheInput) {
  const int gate = Add(AND, -1, -1, 400, 100, FALSE_VALUE);  // output (422, 108)
  Add(NOT, gate, -1, 200, 300);                              // input (200, 308)
  RedrawAll();
  Pixels expected;
  Segment(expected, 422, 108, 423, 108);
  Segment(expected, 423, 108, 423, 208);
  Segment(expected, 423, 208, 199, 208);
  Segment(expected, 199, 208, 199, 308);
  Segment(expected, 199, 308, 200, 308);
  EXPECT_EQ(WithValue(RED, BAR), expected);
  EXPECT_EQ(WithValue(GREEN, BAR).size(), 0u);

  // The source turns true: the same wire in green on the next redraw.
  circuit.rows[gate].state = TRUE_VALUE;
  RedrawAll();
  EXPECT_EQ(WithValue(GREEN, BAR), expected);
  EXPECT_EQ(WithValue(RED, BAR).size(), 0u);
}

TEST_F(DrawingTest, ReferencesThatNameNoDrawableSourceDrawNoWire) {
  const int label = Add(LABEL, 0, 0, 50, 50, 0);
  Add(BUTTON, -1, -1, 100, 100);
  const int gate = Add(AND, -1, -1, 300, 100);
  // A leftover row past the end of the table looks valid but is not in use.
  const int stale = Add(BUTTON, -1, -1, 100, 300);
  circuit.count = static_cast<int16_t>(stale);
  const int16_t bad[] = {static_cast<int16_t>(label), static_cast<int16_t>(stale), MAX_OBJECTS - 1,
                         MAX_OBJECTS, 32767, -2, -32768};
  for (int16_t ref : bad) {
    SCOPED_TRACE("reference " + std::to_string(ref));
    circuit.rows[gate].inputA = ref;
    circuit.rows[gate].inputB = ref;
    RedrawAll();
    EXPECT_EQ(WithValue(GREEN, BAR).size() + WithValue(RED, BAR).size(), 0u);
    EXPECT_EQ(ReadMarker(300, 100), AND);
  }
  circuit.rows[gate].inputB = 1;  // and a good one still works beside a bad one
  RedrawAll();
  EXPECT_EQ(ShownValue(300, 112), GREEN);
}

TEST_F(DrawingTest, LayersArePicturesThenWiresThenTheBoxThenTheBar) {
  const int button = Add(BUTTON, -1, -1, 100, 94);  // output (122, 102)
  Add(AND, -1, -1, 300, 100);                        // its marker row is y 102
  Add(NODE, button, -1, 396, 94);                    // input (400, 102)
  Add(AND, -1, -1, 450, -2);                         // under the coordinates
  circuit.selectionBox = {280, 102, 350, 150};
  RedrawAll();
  EXPECT_EQ(ShownValue(301, 102), GREEN) << "the wire lies over the picture";
  EXPECT_EQ(ShownValue(280, 102), 3) << "the box lies over the wire";
  EXPECT_EQ(ShownValue(284, 102), GREEN) << "and the wire shows in the box's gaps";
  EXPECT_EQ(ReadMarker(450, -2), -1) << "the bar covers pictures under it";
}

TEST_F(DrawingTest, TheSelectionBoxIsDashedAndDrawnOnlyWhenItHasExtent) {
  struct Case {
    SelectionBox box;
    bool drawn;
  } cases[] = {
      {{100, 100, 100, 100}, false}, {{0, 0, 50, 0}, false}, {{0, 0, 0, 0}, false},
      {{10, 20, 60, 20}, true},      {{0, 0, 50, 30}, true}, {{40, 200, 40, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box.x0) + "," + std::to_string(c.box.y0) + "," +
                 std::to_string(c.box.x1) + "," + std::to_string(c.box.y1));
    circuit.selectionBox = c.box;
    RedrawAll();
    EXPECT_EQ(WithValue(3, BAR).empty(), !c.drawn);
  }

  // A flat box: the dashes 4 on, 4 off from x 10, the pattern restarting at each corner.
  circuit.selectionBox = {10, 20, 60, 20};
  RedrawAll();
  Pixels flat;
  for (int x = 10; x <= 60; ++x)
    if ((x - 10) % 8 < 4) flat.insert({x, 20});
  EXPECT_EQ(WithValue(3, BAR), flat);

  // A real box, drawn from (x0, y0) round to the corner opposite and back.
  circuit.selectionBox = {100, 200, 120, 216};
  RedrawAll();
  Pixels box;
  for (int x = 100; x <= 120; ++x) {
    if ((x - 100) % 8 < 4) box.insert({x, 200});
    if ((x - 100) % 8 < 4) box.insert({x, 216});  // bottom side runs from its left end too
  }
  for (int y = 200; y <= 216; ++y) {
    // Right side: its own horizontal run is the single corner pixel, so row y
    // takes bit (y - 200 + 1) of the pattern.
    if ((y - 200 + 1) % 8 < 4) box.insert({120, y});
    if ((y - 200 + 1) % 8 < 4) box.insert({100, y});
  }
  EXPECT_EQ(WithValue(3, BAR), box);
}

// --- The top bar ---

TEST_F(DrawingTest, TheTopBarShowsMenusTitleCoordinatesAndFreePlaces) {
  Name("ADDER.VTX");
  SetPointerPosition(101, 203);
  for (int i = 0; i < 13; ++i) Add(NODE, -1, -1, 20 * i, 300);
  RedrawAll();
  EXPECT_EQ(ReadText(0, 0, 41, 0), "  File  Edit  View  Parts  Help          ");
  EXPECT_EQ(ShownValue(240, 5), 3) << "menu paper";
  EXPECT_EQ(ReadCell(246, 0, 0), '|');
  EXPECT_EQ(ShownValue(252, 5), GREEN) << "title area paper";
  EXPECT_EQ(ShownValue(377, 5), GREEN);
  EXPECT_EQ(ReadCell(378, 0, 0), '|');
  EXPECT_EQ(ReadText(384, 0, 11, 0), std::string(11, ' '));
  EXPECT_EQ(ReadText(450, 0, 6, 0), "25,50 ");
  EXPECT_EQ(ReadText(540, 0, 4, 0), "487 ");
  EXPECT_EQ(ReadText(558, 0, 11, 0), std::string(11, ' '));
  // The line under the bar, with its two gaps under the separators.
  for (int x = 0; x < 625; ++x) {  // the close box covers the rest of the line
    const bool gap = x == 246 || x == 378;
    ASSERT_EQ(ShownValue(x, 12) == GREEN, !gap) << "x " << x;
  }
  EXPECT_EQ(ShownValue(246, 12), 0);
  // The close box is opaque: its see-through middle paints colour 0.
  EXPECT_EQ(ShownValue(625, 0), RED);
  EXPECT_EQ(ShownValue(639, 12), RED);
  EXPECT_EQ(ShownValue(630, 5), 0);
  EXPECT_EQ(ShownValue(624, 5), 3);
}

TEST_F(DrawingTest, TheTitleIsTheNameUpToItsFullStop) {
  struct Case {
    const char* name;
    int x;
    std::string title;
  } cases[] = {
      {"A.VTX", 306, "A"},
      {"ADDER.VTX", 294, "ADDER"},
      {"COUNTER.VTX", 288, "COUNTER"},
      {".VTX", 282, "Voltarix"},
      {"", 282, "Voltarix"},
      {"NO_FULL_STOP_IN_THE_NAME", 282, "Voltarix"},
      {"EIGHTEEN_CHARACTER.VTX", 252, "EIGHTEEN_CHARACTER"},
      {"NINETEEN_CHARACTERS.VTX", 282, "Voltarix"},
      // A title ends at its first byte with bit 7 set: bytes of a non-ASCII
      // name show as question marks instead of cutting it short.
      {"\xC3\xA9T\xC3\xA9.VTX", 294, "??T??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Name(c.name);
    RedrawAll();
    const int n = static_cast<int>(c.title.size());
    // The right part of the bar starts at 378 and cuts the title there.
    const int shown = std::min(n, (378 - c.x) / 7);
    EXPECT_EQ(ReadTitle(c.x, shown), c.title.substr(0, shown));
    if (c.x - 1 >= 252) {  // left of 252 is the separator
      EXPECT_EQ(ShownValue(c.x - 1, 10), GREEN) << "nothing left of x";
    }
    if (c.x + 7 * n + 1 < 378) {
      EXPECT_EQ(ShownValue(c.x + 7 * n + 1, 10), GREEN) << "nothing after the title";
    }
  }
}

TEST_F(DrawingTest, TheTitleSearchStopsAtTheEndOfTheName) {
  // A shorter name written over a longer one leaves its full stop behind the end.
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, "AB\0CD.VTX", 10);
  RedrawAll();
  EXPECT_EQ(ReadTitle(282, 8), "Voltarix");
}

TEST_F(DrawingTest, TheFreeCountAndCoordinatesKeepTheirColumns) {
  struct Case {
    int count, px, py;
    const char* free;
    const char* where;
  } cases[] = {{0, 0, 0, "500", "0,0 "}, {495, 36, 8, "5  ", "9,2 "}, {500, 639, 479, "0  ", "159,119"},
               {400, 4, 40, "100", "1,10 "},
               // A count outside the table's size is read as the nearest size it can have.
               {600, 0, 0, "0  ", "0,0 "}, {-5, 0, 0, "500", "0,0 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    circuit.count = static_cast<int16_t>(c.count);
    SetPointerPosition(c.px, c.py);
    RedrawAll();
    EXPECT_EQ(ReadText(540, 0, 3, 0), c.free);
    EXPECT_EQ(ReadText(450, 0, static_cast<int>(std::strlen(c.where)), 0), c.where);
    EXPECT_EQ(ReadCell(534, 0, 0), ' ');
  }
}

TEST_F(DrawingTest, DrawingTheBarAloneResetsTheLitTitle) {
  RedrawAll();
  RecolourRect(6, 0, 24, 12, 5);  // as the menu bar lights "File"
  SetLitTitle(2);
  DrawTopBar();
  EXPECT_EQ(LitTitle(), -1);
  EXPECT_EQ(ShownValue(7, 5), 3) << "the title's paper is 15 again";
}

// Writes the circuit of the README's picture, docs/ADDER.VTX; the picture
// itself, docs/screenshot.svg, is what vtxtool render makes of it with the
// grid (tests/vector/e2e.sh remakes and compares it). Run by hand:
//   voltarix_tests --gtest_also_run_disabled_tests
//   --gtest_filter='DrawingTest.DISABLED_WriteReadmeCircuit'
TEST_F(DrawingTest, DISABLED_WriteReadmeCircuit) {
  auto label = [](int x, int y, const char* text) {
    uint8_t bytes[6] = {};
    std::memcpy(bytes, text, std::min<size_t>(6, std::strlen(text)));
    SetLabelText(circuit.rows[Add(LABEL, 0, 0, x, y, 0)], bytes);
  };
  // A half adder on two buttons, and a flip-flop clocked from a clock whose
  // data input loops back from the sum (the wire that runs to the left).
  label(36, 44, "Inputs");
  const int a = Add(BUTTON, -1, -1, 40, 64, TRUE_VALUE);
  const int b = Add(BUTTON, -1, -1, 40, 124, FALSE_VALUE);
  const int sum = Add(XOR, a, b, 160, 84, TRUE_VALUE);
  const int carry = Add(AND, a, b, 160, 144, FALSE_VALUE);
  Add(TERMINAL, sum, -1, 300, 84, TRUE_VALUE);
  Add(TERMINAL, carry, -1, 300, 144, FALSE_VALUE);
  label(328, 86, "Sum");
  label(328, 146, "Carry");
  const int clock = Add(CLOCK, -1, -1, 40, 264, TRUE_VALUE);
  const int ff = Add(FLIP_FLOP, sum, clock, 160, 264, TRUE_VALUE);
  const int inv = Add(NOT, ff, -1, 240, 264, FALSE_VALUE);
  const int node = Add(NODE, ff, -1, 236, 316, TRUE_VALUE);
  const int nand = Add(NAND, inv, node, 320, 264, TRUE_VALUE);
  Add(TERMINAL, nand, -1, 420, 264, TRUE_VALUE);
  label(448, 266, "Q");
  const int latch = Add(LATCH, nand, clock, 480, 340, TRUE_VALUE);
  const int nor = Add(NOR_DEMORGAN, b, inv, 160, 400, FALSE_VALUE);
  const int nandD = Add(NAND_DEMORGAN, nor, latch, 560, 400, TRUE_VALUE);
  Add(NOT_DEMORGAN, nandD, -1, 360, 440, FALSE_VALUE);
  label(480, 320, "Latch");
  WriteFileBytes(std::string(VOLTARIX_SOURCE_DIR) + "/docs/ADDER.VTX", CircuitFileText());
}

}  // namespace
}  // namespace vtx::test
