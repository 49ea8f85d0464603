// The menu bar and its pull-down menus: choosing an item pushes its key.
#pragma once
#include <cstdint>

namespace vtx {

struct MenuDefinition {
  int16_t titleColumn;
  int16_t titleWidth;
  int16_t menuWidth;
  int16_t itemCount;
  const uint8_t* const* items;  // menu strings, each ended by 0xA0
  const int16_t* keys;          // PushKey code per item, 0 = separator
};

extern const MenuDefinition MENUS[5];  // File, Edit, View, Parts, Help

// True when a menu was open: the pointer has moved on since the caller read it.
bool RunMenus();
int TrackMenu(const MenuDefinition& menu);
void DrawPullDown(const MenuDefinition& menu);

}  // namespace vtx
