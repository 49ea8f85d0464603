// The menu bar and its pull-down menus: choosing an item pushes its key.
#pragma once
#include <cstdint>

#include "model/circuit.h"

namespace vtx {

struct MenuDefinition {
  int16_t titleColumn;
  int16_t titleWidth;
  int16_t menuWidth;
  int16_t itemCount;
  const uint8_t* const* items;  // menu strings, each ended by 0xA0
  const int16_t* keys;          // PushKey code per item, 0 = separator
};

// The menu bar's state between passes of the main loop.
struct MenuBarState {
  int16_t litTitle;        // title column of the highlighted menu title, -1 none
  int16_t litTitleWidth;   // its width in columns
  Truth previousButtons;   // ButtonsDown as read at the previous menu pass
  uint32_t barSeen;        // the top bar's redraw count when litTitle was set
};
extern MenuBarState menuBar;

// The highlighted title's column, -1 when none is lit or the top bar has
// been redrawn since it was.
int LitTitle();
void SetLitTitle(int title);
// At the start of the main loop: nothing lit, the buttons as they are now.
void StartMenus();
void ResetMenus();

extern const MenuDefinition MENUS[5];  // File, Edit, View, Parts, Help

// True when a menu was open: the pointer has moved on since the caller read it.
bool RunMenus();
int TrackMenu(const MenuDefinition& menu);
void DrawPullDown(const MenuDefinition& menu);

}  // namespace vtx
