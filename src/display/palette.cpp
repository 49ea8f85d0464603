#include "display/palette.h"

#include "display/screen.h"

namespace vtx {

namespace {
Palette chosen = Palette::CLASSIC;
}  // namespace

void SetPalette(Palette palette) { chosen = palette; }

Palette CurrentPalette() { return chosen; }

bool ParsePaletteName(std::string_view name, Palette& palette) {
  if (name == "classic") {
    palette = Palette::CLASSIC;
  } else if (name == "safe") {
    palette = Palette::SAFE;
  } else {
    return false;
  }
  return true;
}

const char* PaletteName(Palette palette) { return palette == Palette::SAFE ? "safe" : "classic"; }

void ApplyPaletteColours() {
  if (chosen != Palette::SAFE) return;
  // Entries 5 and 10 are what page values 1 and 2 show (the palette
  // registers name entry 5p), so the menu highlights, window title bars and
  // lamps drawn in them change too; both colours keep at least 3:1 against
  // the dark background and against the light paper and ink drawn on them.
  SetColourTableEntry(5, SAFE_TRUE_COLOUR[0], SAFE_TRUE_COLOUR[1], SAFE_TRUE_COLOUR[2]);
  SetColourTableEntry(10, SAFE_FALSE_COLOUR[0], SAFE_FALSE_COLOUR[1], SAFE_FALSE_COLOUR[2]);
}

bool WireDashed(int16_t state) { return chosen == Palette::SAFE && state == 0; }

}  // namespace vtx
