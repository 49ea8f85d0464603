#include "ui/menus.h"

#include <cstddef>

#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "platform/services.h"

namespace vtx {

MenuBarState menuBar;

namespace {

// A menu string: the characters of the item followed by the 0xA0 that ends it.
// The width is checked at compile time, since a short item would leave part
// of its row unpainted and a long one would spill over the frame.
template <size_t N>
struct MenuText {
  uint8_t bytes[N];
  constexpr MenuText(const char (&s)[N]) : bytes{} {
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<uint8_t>(s[i]);
    bytes[N - 1] = 0xA0;
  }
  static constexpr size_t width = N - 1;
};

constexpr uint8_t SEPARATOR_BYTE = 196;  // the horizontal line of code page 437

// Separators: a row of horizontal-line characters as wide as the menu.
constexpr MenuText SEPARATOR_18{"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"};

// File
constexpr MenuText FILE_LOAD{"  Load...    l    "};
constexpr MenuText FILE_INSERT{"  Insert...  i    "};
constexpr MenuText FILE_SAVE_AS{"  Save As... s    "};
constexpr MenuText FILE_PRINT{"  Print...   p    "};
constexpr MenuText FILE_EXIT{"  Exit       Esc  "};

// Edit; the Duplicate item draws the Enter key from a triangle, a line and a corner.
constexpr MenuText EDIT_UNDO{"  Undo       u    "};
constexpr MenuText EDIT_DUPLICATE{"  Duplicate  \x11\xC4\xD9  "};
constexpr MenuText EDIT_INVERT{"  Invert     v    "};
constexpr MenuText EDIT_DELETE{"  Delete     Del  "};
constexpr MenuText EDIT_KILL_ALL{"  Kill All   K    "};
constexpr MenuText EDIT_DEMORGAN{"  DeMorgan   m    "};

// View: the one item carries a check mark (byte 251) while the grid is on.
constexpr MenuText VIEW_GRID_ON{" \xFB Grid   g  "};
constexpr MenuText VIEW_GRID_OFF{"   Grid   g  "};

// Parts
constexpr MenuText PARTS_AND{"  AND        a    "};
constexpr MenuText PARTS_OR{"  OR         o    "};
constexpr MenuText PARTS_NOT{"  NOT        n N  "};
constexpr MenuText PARTS_NAND{"  NAND       d D  "};
constexpr MenuText PARTS_NOR{"  NOR        r R  "};
constexpr MenuText PARTS_XOR{"  XOR        x    "};
constexpr MenuText PARTS_FLIP_FLOP{"  Flip Flop  f    "};
constexpr MenuText PARTS_LATCH{"  Latch      q    "};
constexpr MenuText PARTS_NODE{"  Node       e    "};
constexpr MenuText PARTS_TERMINAL{"  Terminal   t    "};
constexpr MenuText PARTS_BUTTON{"  Button     b    "};
constexpr MenuText PARTS_CLOCK{"  Clock      c    "};
constexpr MenuText PARTS_LABEL{"  Label      \"    "};

// Help
constexpr MenuText HELP_HELP{"  Help   F1  "};
constexpr MenuText HELP_ABOUT{"  About  F2  "};

static_assert(SEPARATOR_18.width == 18 && FILE_LOAD.width == 18 && FILE_INSERT.width == 18 &&
              FILE_SAVE_AS.width == 18 && FILE_PRINT.width == 18 && FILE_EXIT.width == 18);
static_assert(EDIT_UNDO.width == 18 && EDIT_DUPLICATE.width == 18 && EDIT_INVERT.width == 18 &&
              EDIT_DELETE.width == 18 && EDIT_KILL_ALL.width == 18 && EDIT_DEMORGAN.width == 18);
static_assert(VIEW_GRID_ON.width == 13 && VIEW_GRID_OFF.width == 13);
static_assert(PARTS_AND.width == 18 && PARTS_OR.width == 18 && PARTS_NOT.width == 18 &&
              PARTS_NAND.width == 18 && PARTS_NOR.width == 18 && PARTS_XOR.width == 18 &&
              PARTS_FLIP_FLOP.width == 18 && PARTS_LATCH.width == 18 && PARTS_NODE.width == 18 &&
              PARTS_TERMINAL.width == 18 && PARTS_BUTTON.width == 18 && PARTS_CLOCK.width == 18 &&
              PARTS_LABEL.width == 18);
static_assert(HELP_HELP.width == 13 && HELP_ABOUT.width == 13);

constexpr int16_t KEY_DELETE_WORD = 83 * 256;  // scan code 83, no ASCII: read back as -83

const uint8_t* const FILE_ITEMS[] = {FILE_LOAD.bytes,  FILE_INSERT.bytes,  FILE_SAVE_AS.bytes,
                                     SEPARATOR_18.bytes, FILE_PRINT.bytes, SEPARATOR_18.bytes,
                                     FILE_EXIT.bytes};
const int16_t FILE_KEYS[] = {'l', 'i', 's', 0, 'p', 0, KEY_ESC};

const uint8_t* const EDIT_ITEMS[] = {EDIT_UNDO.bytes,   SEPARATOR_18.bytes,  EDIT_DUPLICATE.bytes,
                                     EDIT_INVERT.bytes, EDIT_DELETE.bytes,   EDIT_KILL_ALL.bytes,
                                     SEPARATOR_18.bytes, EDIT_DEMORGAN.bytes};
const int16_t EDIT_KEYS[] = {'u', 0, KEY_ENTER, 'v', KEY_DELETE_WORD, 'K', 0, 'm'};

// The View item follows the grid switch; RefreshViewItem points it at the
// right text before every pass and every drawing of the pull-down.
const uint8_t* viewItems[] = {VIEW_GRID_OFF.bytes};
const int16_t VIEW_KEYS[] = {'g'};

const uint8_t* const PARTS_ITEMS[] = {
    PARTS_AND.bytes,        PARTS_OR.bytes,    PARTS_NOT.bytes,      PARTS_NAND.bytes,
    PARTS_NOR.bytes,        PARTS_XOR.bytes,   SEPARATOR_18.bytes,   PARTS_FLIP_FLOP.bytes,
    PARTS_LATCH.bytes,      SEPARATOR_18.bytes, PARTS_NODE.bytes,    PARTS_TERMINAL.bytes,
    PARTS_BUTTON.bytes,     PARTS_CLOCK.bytes, SEPARATOR_18.bytes,   PARTS_LABEL.bytes};
const int16_t PARTS_KEYS[] = {'a', 'o', 'n', 'd', 'r', 'x', 0, 'f', 'q', 0, 'e', 't', 'b', 'c', 0, '"'};

const uint8_t* const HELP_ITEMS[] = {HELP_HELP.bytes, HELP_ABOUT.bytes};
const int16_t HELP_KEYS[] = {'h', '?'};

void RefreshViewItem() { viewItems[0] = drawing.gridOn ? VIEW_GRID_ON.bytes : VIEW_GRID_OFF.bytes; }

// The state of one RunMenus call, shared with TrackMenu within its passes.
struct MenuPass {
  bool menuOpen;
  int16_t litItem;       // highlighted item of the open menu, -1 none
  int16_t litItemWidth;  // its width in columns
  bool buttons;          // ButtonsDown as read at the start of this pass
  int col, row;          // the pointer's cell, read at the start of this pass
};
MenuPass pass{false, -1, 0, false, 0, 0};

bool PreviousButtons() { return menuBar.previousButtons != FALSE_VALUE; }

// Every way out of an open menu ends the same: the screen is redrawn, which
// erases the pull-down and the title highlight together.
void CloseMenu() {
  pass.menuOpen = false;
  RedrawAll();
  SetLitTitle(-1);
  pass.litItem = -1;
}

}  // namespace

void SetLitTitle(int title) {
  menuBar.litTitle = static_cast<int16_t>(title);
  menuBar.barSeen = drawing.topBarRedraws;
}

int LitTitle() {
  // A redrawn top bar shows no highlight.
  if (menuBar.barSeen != drawing.topBarRedraws) SetLitTitle(-1);
  return menuBar.litTitle;
}

void StartMenus() {
  SetLitTitle(-1);
  menuBar.previousButtons = ButtonsDown() ? TRUE_VALUE : FALSE_VALUE;
}

void ResetMenus() {
  menuBar = MenuBarState{};
  SetLitTitle(-1);
}

const MenuDefinition MENUS[5] = {
    {1, 6, 18, 7, FILE_ITEMS, FILE_KEYS},
    {7, 6, 18, 8, EDIT_ITEMS, EDIT_KEYS},
    {13, 6, 13, 1, viewItems, VIEW_KEYS},
    {19, 7, 18, 16, PARTS_ITEMS, PARTS_KEYS},
    {26, 6, 13, 2, HELP_ITEMS, HELP_KEYS},
};

bool RunMenus() {
  pass.menuOpen = false;
  pass.litItem = -1;
  bool anyOpen = false;
  for (;;) {
    RefreshViewItem();
    const bool buttons = ButtonsDown();
    // Cells are 6 x 12 with row 0 reaching down to y 12; C++ division
    // truncates toward zero, so y 0 lands on row 0 as well.
    const int col = PointerX() / 6;
    const int row = (PointerY() - 1) / 12;
    // The whole pass works with this one reading: the opening test and the
    // menus must agree on the cell, or a menu could be "open" with none shown.
    pass.buttons = buttons;
    pass.col = col;
    pass.row = row;

    if (!pass.menuOpen) {
      if (LitTitle() != -1 &&
          !(row == 0 && col >= LitTitle() && col < LitTitle() + menuBar.litTitleWidth)) {
        RecolourRect(6 * LitTitle(), 0, 6 * menuBar.litTitleWidth, 12, 15);
        SetLitTitle(-1);
      }
      for (const MenuDefinition& m : MENUS) {
        if (row == 0 && col >= m.titleColumn && col < m.titleColumn + m.titleWidth &&
            LitTitle() != m.titleColumn) {
          RecolourRect(6 * m.titleColumn, 0, 6 * m.titleWidth, 12, 5);
          SetLitTitle(m.titleColumn);
          menuBar.litTitleWidth = m.titleWidth;
        }
      }
    }

    if (buttons && !PreviousButtons() && row == 0 && col >= 1 && col <= 31) {
      // The green title stays; TrackMenu marks it again at once. A press on
      // the bar while a menu is already open keeps its title lit, so that a
      // press landing straight on another title switches through the full
      // redraw instead of leaving the old pull-down on the screen.
      if (!pass.menuOpen) SetLitTitle(-1);
      pass.menuOpen = true;
    }

    if (pass.menuOpen) {
      for (const MenuDefinition& m : MENUS) {
        int item = TrackMenu(m);
        if (item != 0 && m.keys[item - 1] != 0) PushKey(static_cast<uint16_t>(m.keys[item - 1]));
        if (!pass.menuOpen) break;
      }
    }

    menuBar.previousButtons = buttons ? TRUE_VALUE : FALSE_VALUE;
    anyOpen = anyOpen || pass.menuOpen;
    if (!pass.menuOpen) return anyOpen;
  }
}

int TrackMenu(const MenuDefinition& menu) {
  int result = 0;
  const int t = menu.titleColumn, tw = menu.titleWidth, w = menu.menuWidth, n = menu.itemCount;
  const int col = pass.col, row = pass.row;
  const bool buttons = pass.buttons;

  if (row == 0 && col >= t && col < t + tw && LitTitle() != t) {
    if (LitTitle() != -1) {
      RedrawAll();  // erases the other menu's pull-down
      SetLitTitle(-1);
      pass.litItem = -1;
    }
    RecolourRect(6 * t, 0, 6 * tw, 12, 5);
    SetLitTitle(static_cast<int16_t>(t));
    menuBar.litTitleWidth = static_cast<int16_t>(tw);
    DrawPullDown(menu);
  }
  if (LitTitle() != t) return result;

  const bool insideColumns = col >= t && col < t + w;
  for (int k = 1; k <= n; ++k) {
    if (pass.litItem != -1 &&
        (row != pass.litItem || col < t || col >= t + pass.litItemWidth)) {
      RecolourRect(6 * LitTitle(), 12 * pass.litItem + 2, 6 * pass.litItemWidth, 12, 15);
      pass.litItem = -1;
    }
    if (row == k && insideColumns) {
      if (k != pass.litItem) {
        if (menu.items[k - 1][2] != SEPARATOR_BYTE) RecolourRect(6 * t, 12 * k + 2, 6 * w, 12, 5);
        pass.litItem = static_cast<int16_t>(k);
        pass.litItemWidth = static_cast<int16_t>(w);
      }
      if (!buttons && PreviousButtons()) {  // released over the item: chosen
        result = k;
        CloseMenu();
        return result;
      }
    }
    // Row 0 within the menu's columns counts as inside, so a click on the
    // title leaves the menu open.
    if ((row > n || !insideColumns) && buttons != PreviousButtons()) {
      CloseMenu();
      return result;
    }
    if (KeyWaiting()) {  // the key stays in the buffer for the dispatcher
      CloseMenu();
      return result;
    }
  }
  return result;
}

void DrawPullDown(const MenuDefinition& menu) {
  RefreshViewItem();
  const int t = menu.titleColumn, w = menu.menuWidth, n = menu.itemCount;
  const int L = 6 * t - 1, R = 6 * (t + w), T = 12, B = 12 * (n + 1) + 1;

  ShowPointer(false);
  SetTextColours(0, 15);
  for (int k = 1; k <= n; ++k) {
    MoveTo(6 * t, 12 * k + 2);
    DrawMenuString(menu.items[k - 1]);
  }
  MoveTo(L, T);
  LineTo(R, T, 0);
  MoveTo(L, T + 1);
  LineTo(R, T + 1, 15);
  LineTo(R, B + 1, 15);
  LineTo(L, B + 1, 15);
  LineTo(L, T + 1, 15);
  MoveTo(R + 1, T);
  LineTo(R + 1, B + 2, 5);
  LineTo(L, B + 2, 5);
  for (int d = 1; d <= 3; ++d) {
    MoveTo(R + 1 + d, T + 1);
    LineTo(R + 1 + d, B + 2 + d, 0);
    LineTo(L - d, B + 2 + d, 0);
    LineTo(L - d, T + 2, 0);
  }
  FlushPixels();
  ShowPointer(true);
}

}  // namespace vtx
