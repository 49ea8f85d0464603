// The window's cues drawn by the desktop itself where its title is not seen,
// in full screen: the file with its unsaved mark and the notice of the moment
// (Platform::ShowCues). They go into a margin beside the picture when the
// screen leaves one wide or tall enough, else, for a few seconds after they
// change, over the right end of the picture's top bar, in the frame the
// platform presents (never into the program's own picture). Drawn with the
// program's font from the ScreenView.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture_fit.h"
#include "platform/platform.h"

namespace vtx {

// Where the cues go in a window of w x h showing the picture at `fit`.
struct CueLayout {
  bool inMargin = false;  // else over the top bar, for a moment
  DesktopRect panel;      // in the margin: the window pixels written
  int scale = 1;          // each font pixel a scale x scale square
  int columns = 0, rows = 0;  // the panel's room, in characters
};
CueLayout LayOutCues(const PictureFit& fit, int windowW, int windowH);

// UTF-8 text in lines of code page 437 of at most `columns` characters,
// broken after spaces where possible.
std::vector<std::string> WrapCue(std::string_view utf8, int columns);

// The margin panel, layout.panel.w x layout.panel.h pixels: the file's line,
// then the notice's, in the font's paper colour on black, as many as it
// holds.
void DrawCuePanel(const CueLayout& layout, std::string_view file, std::string_view notice,
                  const ScreenView& view, std::vector<uint32_t>& rgb);

// Over the top bar of a composed 640x480 frame, right-aligned in the view's
// notice strip, in the bar's colours the other way round: the notice, or
// without one the file; shortened in the middle when longer than the strip.
void DrawCueOverTopBar(std::string_view file, std::string_view notice, const ScreenView& view, uint32_t* frame);

}  // namespace vtx
