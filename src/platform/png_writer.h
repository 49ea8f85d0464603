// Pictures of the screen: the shown page in its colours with the pointer
// drawn from its masks, written as PNG (snapshots, tests, the batch tool).
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vtx {

// Fills `rgb` (WIDTH*HEIGHT 0xRRGGBB values) with what the user sees: the
// shown page, and the pointer at (px, py) when visible (screen AND the
// screen mask, then XOR the cursor mask, as a mouse driver does).
void ComposeFrame(const ScreenView& view, int px, int py, uint32_t* rgb);
// The PNG file of width x height 0xRRGGBB pixels, each scaled up `scale`
// times; empty when libpng fails.
std::string EncodePng(const uint32_t* rgb, int width, int height, int scale = 1);
// Writes width x height 0xRRGGBB pixels, each scaled up `scale` times.
bool WritePng(const std::string& path, const uint32_t* rgb, int width, int height, int scale = 1);
// Writes any page of 2-bit values with the view's colours (debug pictures).
bool WritePagePng(const std::string& path, const uint8_t* page, const ScreenView& view);

}  // namespace vtx
