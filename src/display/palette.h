// The wire palette: how the two logic states look. `classic` shows the
// artwork's own colours (green true, red false, every wire solid). `safe`
// puts a sky blue and an orange in the colour-table entries of those two
// states, colours that stay far apart for the common kinds of colour
// blindness, and draws false wires dashed, so that even a grey-scale screen
// or a monochrome printout tells the states apart.
//
// The choice is made once before the program starts (command line or
// configuration file) and is not program state: resetting the program keeps it.
#pragma once
#include <cstdint>
#include <string_view>

namespace vtx {

enum class Palette { CLASSIC, SAFE };

void SetPalette(Palette palette);
Palette CurrentPalette();
// "classic" or "safe"; false for anything else.
bool ParsePaletteName(std::string_view name, Palette& palette);
const char* PaletteName(Palette palette);

// The safe palette's colour-table entries 5 (true) and 10 (false), six bits
// a component as the colour table holds them.
constexpr uint8_t SAFE_TRUE_COLOUR[3] = {9, 31, 58};   // sky blue
constexpr uint8_t SAFE_FALSE_COLOUR[3] = {52, 22, 0};  // orange

// Puts the palette's colours over those the artwork loaded; InitScreen calls
// it, so the screen, the snapshots and every picture made from them agree.
void ApplyPaletteColours();

// Whether a wire whose source has this state is drawn dashed.
bool WireDashed(int16_t state);
// Whether the dashed pattern draws the pixel `step` places along the wire,
// counted from its output end (step 0 is drawn).
constexpr int DASH_DRAWN = 2, DASH_PERIOD = 4;
inline bool DashDrawn(int step) { return step % DASH_PERIOD < DASH_DRAWN; }

}  // namespace vtx
