#include "platform/cue_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/cp437.h"

namespace vtx {

namespace {

constexpr int CW = ScreenView::GLYPH_COLUMNS, CH = ScreenView::GLYPH_ROWS;
// A margin is worth writing in when it holds lines of this many characters.
constexpr int MIN_COLUMNS = 12;
// Lines the margin beside the picture gets at most.
constexpr int MAX_ROWS = 8;

int Pad(int scale) { return 4 * scale; }
int LinePitch(int scale) { return (CH + 2) * scale; }

// Draws code page 437 text into rgb (stride pixels a row, w x h) with its
// top left corner at (x, y); paper behind it unless `withPaper` is false.
void DrawGlyphs(uint32_t* rgb, int stride, int w, int h, int x, int y, std::string_view text, const ScreenView& view,
                int scale, uint32_t ink, uint32_t paper, bool withPaper) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = view.glyphRows[static_cast<uint8_t>(text[i])];
    const int left = x + static_cast<int>(i) * CW * scale;
    for (int r = 0; r < CH * scale; ++r) {
      const int py = y + r;
      if (py < 0 || py >= h) continue;
      for (int k = 0; k < CW * scale; ++k) {
        const int px = left + k;
        if (px < 0 || px >= w) continue;
        const bool inked = (rows[r / scale] & (0x20 >> (k / scale))) != 0;
        if (inked || withPaper) rgb[static_cast<size_t>(py) * stride + px] = inked ? ink : paper;
      }
    }
  }
}

}  // namespace

CueLayout LayOutCues(const PictureFit& fit, int windowW, int windowH) {
  CueLayout layout;
  const int largest = std::max(1, static_cast<int>(std::lround(fit.h / static_cast<double>(SCREEN_HEIGHT))));
  // Beside the picture, from the top bar down.
  const int right = windowW - (fit.x + fit.w);
  for (int scale = largest; scale >= 1; --scale) {
    const int columns = (right - 2 * Pad(scale)) / (CW * scale);
    const int rows = std::min(MAX_ROWS, (fit.h - Pad(scale)) / LinePitch(scale));
    if (columns < MIN_COLUMNS || rows < 2) continue;
    layout.inMargin = true;
    layout.panel = {fit.x + fit.w, std::max(0, fit.y), right, Pad(scale) + rows * LinePitch(scale)};
    layout.scale = scale;
    layout.columns = columns;
    layout.rows = rows;
    return layout;
  }
  // Below it, on a screen taller than 4:3.
  const int below = windowH - (fit.y + fit.h);
  for (int scale = largest; scale >= 1; --scale) {
    const int columns = (fit.w - 2 * Pad(scale)) / (CW * scale);
    const int rows = std::min(MAX_ROWS, (below - Pad(scale)) / LinePitch(scale));
    if (columns < MIN_COLUMNS || rows < 1) continue;
    layout.inMargin = true;
    layout.panel = {std::max(0, fit.x), fit.y + fit.h, std::min(fit.w, windowW), below};
    layout.scale = scale;
    layout.columns = columns;
    layout.rows = rows;
    return layout;
  }
  return layout;
}

std::vector<std::string> WrapCue(std::string_view utf8, int columns) {
  std::vector<std::string> lines;
  const std::string text = Utf8ToCp437(utf8);
  if (columns < 1) return lines;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    size_t end = std::min(text.size(), at + static_cast<size_t>(columns));
    if (end < text.size() && text[end] != ' ') {
      // Back to the last space on the line, unless one word fills it.
      const size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    at = end;
  }
  return lines;
}

void DrawCuePanel(const CueLayout& layout, std::string_view file, std::string_view notice, const ScreenView& view,
                  std::vector<uint32_t>& rgb) {
  const int w = layout.panel.w, h = layout.panel.h;
  rgb.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0);
  std::vector<std::string> lines = WrapCue(file, layout.columns);
  const std::vector<std::string> said = WrapCue(notice, layout.columns);
  if (!lines.empty() && !said.empty() && static_cast<int>(lines.size() + said.size()) < layout.rows)
    lines.emplace_back();  // a blank line between, where there is room
  lines.insert(lines.end(), said.begin(), said.end());
  if (static_cast<int>(lines.size()) > layout.rows) {
    // Too little room for both apart: one run of text, as much as fits.
    std::string both(file);
    if (!both.empty() && !notice.empty()) both += " - ";
    both += notice;
    lines = WrapCue(both, layout.columns);
    lines.resize(std::min<size_t>(lines.size(), std::max(0, layout.rows)));
  }
  const int s = layout.scale;
  for (size_t i = 0; i < lines.size(); ++i)
    DrawGlyphs(rgb.data(), w, w, h, Pad(s), Pad(s) + static_cast<int>(i) * LinePitch(s), lines[i], view, s,
               view.colours[3], 0, false);
}

void DrawCueOverTopBar(std::string_view file, std::string_view notice, const ScreenView& view, uint32_t* frame) {
  std::string text = Utf8ToCp437(notice.empty() ? file : notice);
  // A cell of paper on either side sets it off from the bar.
  const int room = (view.noticeRight - view.noticeLeft) / CW - 2;
  if (text.empty() || room < 5) return;
  if (static_cast<int>(text.size()) > room) {
    const int keep = room - 3, head = keep / 2;
    text = text.substr(0, head) + "..." + text.substr(text.size() - (keep - head));
  }
  text = " " + text + " ";
  const int x = view.noticeRight - CW * static_cast<int>(text.size());
  DrawGlyphs(frame, SCREEN_WIDTH, SCREEN_WIDTH, SCREEN_HEIGHT, x, view.noticeTop, text, view, 1, view.colours[3],
             view.colours[0], true);
}

}  // namespace vtx
