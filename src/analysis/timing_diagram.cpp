// Drawing a trace as a timing diagram, pixel by pixel.
#include <algorithm>
#include <string>

#include "display/screen.h"
#include "display/text.h"
#include "analysis/timing_diagram.h"

namespace vtx::analysis {

namespace {

// Page values: the screen shows colour-table entries 0, 5, 10 and 15 for them.
constexpr int BACKGROUND = 0, TRUE_INK = 1, FALSE_INK = 2, PAPER = 3;

constexpr int MARGIN = 10;
constexpr int ROW_HEIGHT = 32;
constexpr int HIGH_Y = 7, LOW_Y = 21;  // wave levels inside a row: rows stand further apart than a wave swings
constexpr int TITLE_Y = 8;
constexpr int RULER_Y = 30;  // tick numbers
constexpr int ROWS_Y = 48;
constexpr int GROUP_GAP = 10;  // between the clocks, the terminals and the memories

int Group(SignalKind kind) {
  switch (kind) {
    case SignalKind::CLOCK: return 0;
    case SignalKind::BUTTON:
    case SignalKind::TERMINAL: return 1;
    case SignalKind::FLIP_FLOP:
    case SignalKind::LATCH: return 2;
  }
  return 1;
}

class Canvas {
 public:
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, BACKGROUND) {}

  void Plot(int x, int y, int value) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value);
  }
  void Fill(int x, int y, int w, int h, int value) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Plot(i, j, value);
  }
  // Code page 437 text in the program's font, ink only.
  void Text(int x, int y, std::string_view text, int value) {
    for (char ch : text) {
      const Glyph& g = font.glyphs[static_cast<uint8_t>(ch)];
      for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
          if (g.pixels[r * g.width + c] != 0) Plot(x + c, y + r, value);
      x += GLYPH_WIDTH;
    }
  }

  Picture ToPicture() const {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) p.rgb[i] = screen.view.colours[pixels[i] & 3];
    return p;
  }

 private:
  int width, height;
  std::vector<uint8_t> pixels;
};

int TextWidth(std::string_view text) { return GLYPH_WIDTH * static_cast<int>(text.size()); }

}  // namespace

Picture DrawTimingDiagram(const TraceRecording& recording) {
  const int samples = static_cast<int>(recording.samples.size());
  const int shownTicks = std::max(samples - 1, 1);
  // Wide steps for a short trace, narrower ones for a long trace, never so
  // narrow that a clock's square wave turns into a smear.
  const int step = std::clamp(768 / shownTicks, 4, 32);

  int nameWidth = 0;
  for (const Signal& s : recording.signals) nameWidth = std::max(nameWidth, TextWidth(s.glyphs));
  const int wavesX = MARGIN + nameWidth + 12;
  const int wavesWidth = std::max(samples, 1) * step;

  std::string title = recording.title;
  std::string span = "ticks 0 to " + std::to_string(samples > 0 ? samples - 1 : 0);
  if (static_cast<uint64_t>(samples > 0 ? samples - 1 : 0) < recording.totalTicks)
    span += " of " + std::to_string(recording.totalTicks);
  title += (title.empty() ? "" : "   ") + span;

  // Where each row starts: one under the other, a little apart where a new
  // kind of signal begins.
  std::vector<int> rowTop;
  int y = ROWS_Y;
  for (size_t s = 0; s < recording.signals.size(); ++s) {
    if (s > 0 && Group(recording.signals[s].kind) != Group(recording.signals[s - 1].kind)) y += GROUP_GAP;
    rowTop.push_back(y);
    y += ROW_HEIGHT;
  }
  const int width = std::max(wavesX + wavesWidth + MARGIN, MARGIN * 2 + TextWidth(title));
  const int height = y + MARGIN;
  Canvas canvas(width, height);

  canvas.Text(MARGIN, TITLE_Y, title, PAPER);
  canvas.Fill(MARGIN, TITLE_Y + 14, width - 2 * MARGIN, 1, PAPER);

  // Tick numbers over the waves, spaced so that they never touch, with a
  // dotted guide line down through every row.
  const int widestNumber = TextWidth(std::to_string(std::max(samples - 1, 0)));
  int every = 1;
  for (int e : {1, 2, 4, 5, 10, 20, 25, 50, 100, 200, 500})
    if (e * step >= widestNumber + 8) {
      every = e;
      break;
    }
  for (int t = 0; t < samples; t += every) {
    const int x = wavesX + t * step;
    const std::string number = std::to_string(t);
    canvas.Text(x - TextWidth(number) / 2 + (t == 0 ? TextWidth(number) / 2 : 0), RULER_Y, number, PAPER);
    for (int y = ROWS_Y - 4; y < height - MARGIN; y += 3) canvas.Plot(x, y, PAPER);
  }

  for (size_t s = 0; s < recording.signals.size(); ++s) {
    const int top = rowTop[s];
    const std::string& name = recording.signals[s].glyphs;
    canvas.Text(wavesX - 8 - TextWidth(name), top + (HIGH_Y + LOW_Y) / 2 - 5, name, PAPER);
    int previous = -1;
    for (int t = 0; t < samples; ++t) {
      const int value = recording.samples[static_cast<size_t>(t)][s];
      const int x = wavesX + t * step;
      if (previous >= 0 && previous != value) canvas.Fill(x, top + HIGH_Y, 2, LOW_Y - HIGH_Y + 2, PAPER);
      if (value)
        canvas.Fill(x, top + HIGH_Y, step, 2, TRUE_INK);
      else
        canvas.Fill(x, top + LOW_Y, step, 2, FALSE_INK);
      previous = value;
    }
  }
  return canvas.ToPicture();
}

}  // namespace vtx::analysis
