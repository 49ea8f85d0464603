#include "display/drawing.h"

#include "display/artwork.h"
#include "display/palette.h"
#include "display/screen.h"
#include "display/text.h"
#include "model/circuit.h"
#include "platform/services.h"

namespace vtx {

DrawingState drawing;

void ResetDrawing() { drawing = DrawingState{}; }

namespace {

constexpr LineStyle SELECTION_STYLE = 0x0F0F;  // 4 drawn, 4 skipped, colour 15
constexpr int TITLE_SCAN = 19;                 // characters of fileName looked at for the title

// Rows in use, never more than the table holds.
int RowsInUse() { return circuit.count < 0 ? 0 : circuit.count > MAX_OBJECTS ? MAX_OBJECTS : circuit.count; }

// A row a wire may come from: inside the table and not a LABEL, whose
// "state" is text. Files and half-finished edits may hold anything.
const CircuitObject* Source(int16_t j) {
  if (j < 0 || j >= RowsInUse()) return nullptr;
  const CircuitObject& s = circuit.rows[j];
  if (IsLabel(s)) return nullptr;
  return &s;
}


// The dashes run on from segment to segment, counted along the whole wire,
// so that even a one-pixel stub keeps its place in the pattern and a short
// wire shows a gap. Each pixel is counted once, corners included.
void DrawDashedRoute(const int corners[][2], int n, Colour colour) {
  int step = 0;
  int x = corners[0][0], y = corners[0][1];
  if (DashDrawn(step)) PlotPixel(x, y, colour);
  for (int k = 1; k < n; ++k) {
    const int tx = corners[k][0], ty = corners[k][1];
    while (x != tx || y != ty) {
      if (x != tx) {
        x += tx > x ? 1 : -1;
      } else {
        y += ty > y ? 1 : -1;
      }
      if (DashDrawn(++step)) PlotPixel(x, y, colour);
    }
  }
  MoveTo(x, y);
}

// Calls visit(route) for every wire, in table order: input A before input B.
template <typename Visit>
void ForEachWire(Visit visit) {
  auto into = [&](Point in, int16_t source) {
    const CircuitObject* s = Source(source);
    if (s == nullptr) return;
    const Point out = OutputPin(*s);
    visit(RouteOfWire(in.x, in.y, out.x, out.y, s->state));
  };
  for (int i = 0; i < RowsInUse(); ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (HasTwoInputs(o.type)) {
      into(InputPinA(o), o.inputA);
      into(InputPinB(o), o.inputB);
    } else if (HasOneInput(o.type)) {
      into(InputPinA(o), o.inputA);
    }
  }
}

void DrawRoute(const WireRoute& route) {
  if (route.dashed) {
    DrawDashedRoute(route.corners, route.count, route.colour);
  } else {
    MoveTo(route.corners[0][0], route.corners[0][1]);
    for (int k = 1; k < route.count; ++k)
      LineTo(route.corners[k][0], route.corners[k][1], static_cast<LineStyle>(route.colour));
  }
  FlushPixels();
}

void DrawLabel(const CircuitObject& o) {
  MoveTo(o.x, o.y);
  SetTextColours(15, -1);
  uint8_t text[6];
  GetLabelText(o, text);
  for (uint8_t c : text) DrawChar(c);  // an empty place holds 0 and draws glyph 0
}

void DrawObjects() {
  for (int i = 0; i < RowsInUse(); ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == BUTTON && o.state != 0) {
      DrawImage(o.x, o.y, artwork.buttonOnImage, true);
    } else if (o.type == TERMINAL && o.state != 0) {
      DrawImage(o.x, o.y, artwork.terminalOnImage, true);
    } else if (o.type == LABEL) {
      DrawLabel(o);
    } else {
      DrawObjectImage(o.x, o.y, o.type);
    }
  }
  FlushPixels();
}

void DrawWires() { ForEachWire(DrawRoute); }

// The name up to its first full stop, when that stop lies within the first
// 19 characters and something stands before it; else the program's name.
void DrawFileTitle() {
  int d = -1;
  for (int i = 0; i < TITLE_SCAN && fileName[i] != '\0'; ++i) {
    if (fileName[i] == '.') {
      d = i;
      break;
    }
  }
  if (d <= 0) {
    DrawTitle(282, 0, MarkedText("Voltarix"));
    return;
  }
  uint8_t title[TITLE_SCAN];
  for (int i = 0; i < d; ++i) {
    const uint8_t c = static_cast<uint8_t>(fileName[i]);
    // A program text ends at the first byte with bit 7 set: a byte of a
    // non-ASCII name must not cut the title short.
    title[i] = c < 0x80 ? c : '?';
  }
  title[d - 1] = static_cast<uint8_t>(title[d - 1] | 0x80);
  DrawTitle(6 * (51 - d / 2), 0, title);
}

}  // namespace

void RedrawAll() {
  ShowPointer(false);
  BeginFrame();
  if (drawing.gridOn) DrawGrid();
  DrawObjects();
  DrawWires();
  const SelectionBox& box = circuit.selectionBox;
  const bool none = box.y0 == 0 && box.y1 == 0;
  const bool point = box.x0 == box.x1 && box.y0 == box.y1;
  if (!none && !point) DrawSelectionBox();
  DrawTopBar();
  FlushPixels();
  ShowFrame();
  ShowPointer(true);
}

void DrawObjectImage(int x, int y, int type) {
  // LABEL is text and DELETED never reaches the screen; a stray number draws nothing.
  if (type < AND || type > NOT_DEMORGAN) return;
  DrawImage(x, y, artwork.objectImages[type], true);
  FlushPixels();
}

void DrawWire(int inX, int inY, int outX, int outY, int16_t state) { DrawRoute(RouteOfWire(inX, inY, outX, outY, state)); }

WireRoute RouteOfWire(int inX, int inY, int outX, int outY, int16_t state) {
  WireRoute route{};
  auto corner = [&](int x, int y) {
    route.corners[route.count][0] = x;
    route.corners[route.count][1] = y;
    ++route.count;
  };
  corner(outX, outY);
  if (outX <= inX) {
    const int xm = (outX + inX) / 2;
    corner(xm, outY);
    corner(xm, inY);
    corner(inX, inY);
  } else {
    // The source lies right of the input: loop back along the middle row.
    const int ym = (inY + outY) / 2;
    corner(outX + 1, outY);
    corner(outX + 1, ym);
    corner(inX - 1, ym);
    corner(inX - 1, inY);
    corner(inX, inY);
  }
  route.colour = state != 0 ? 5 : 10;
  route.dashed = WireDashed(state);
  return route;
}

std::vector<WireRoute> CircuitWires() {
  std::vector<WireRoute> wires;
  ForEachWire([&](const WireRoute& route) { wires.push_back(route); });
  return wires;
}

void DrawSelectionBox() {
  const SelectionBox& b = circuit.selectionBox;
  ShowPointer(false);
  MoveTo(b.x0, b.y0);
  LineTo(b.x1, b.y0, SELECTION_STYLE);
  LineTo(b.x1, b.y1, SELECTION_STYLE);
  LineTo(b.x0, b.y1, SELECTION_STYLE);
  LineTo(b.x0, b.y0, SELECTION_STYLE);
  FlushPixels();
  ShowPointer(true);
}

void DrawTopBar() {
  ShowPointer(false);
  MoveTo(0, 0);
  SetTextColours(0, 15);
  DrawString(MarkedText("  File  Edit  View  Parts  Help          "));
  SetPaper(5);
  DrawString(MarkedText("|                      "));
  ++drawing.topBarRedraws;
  DrawFileTitle();
  // The right part overlaps the title area's last cell and cuts off a long title.
  MoveTo(378, 0);
  SetTextColours(0, 15);
  DrawString(MarkedText("|                                         "));
  MoveTo(READOUT_X, 0);
  const int px = PointerX(), py = PointerY();
  DrawNumber(px > 0 ? px / 4 : 0);
  DrawChar(',');
  DrawNumber(py > 0 ? py / 4 : 0);
  MoveTo(FREE_ROWS_X, 0);
  DrawNumber(MAX_OBJECTS - RowsInUse());
  MoveTo(0, TOP_BAR_HEIGHT - 1);
  LineTo(633, TOP_BAR_HEIGHT - 1, 0x0005);
  PlotPixel(246, TOP_BAR_HEIGHT - 1, 0);
  PlotPixel(378, TOP_BAR_HEIGHT - 1, 0);
  DrawImage(CLOSE_BOX_X, 0, artwork.closeBoxImage, false);
  FlushPixels();
  ShowPointer(true);
}

}  // namespace vtx
