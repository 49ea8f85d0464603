// Drawing a trace as a timing diagram, pixel by pixel.
#include <algorithm>
#include <string>

#include "display/screen.h"
#include "display/text.h"
#include "analysis/table_format.h"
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

// What a diagram is made of, in drawing order: texts (code page 437, the
// top left of their first character cell), filled rectangles, and dotted
// guide lines (a dot, then two pixels skipped, down from y to y + h).
struct Item {
  enum Kind { TEXT, RECT, GUIDE } kind;
  int x, y, w, h;
  int value;
  std::string text;
};

struct Layout {
  int width = 0, height = 0;
  std::vector<Item> items;
};

constexpr int GUIDE_PERIOD = 3;
// The baseline of the font's letters in their 12-pixel cells.
constexpr int BASELINE = 10;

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

  const std::vector<uint8_t>& Pixels() const { return pixels; }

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

namespace {

Layout LayOut(const TraceRecording& recording, int maxTicks) {
  const int samples = static_cast<int>(std::min<size_t>(recording.samples.size(), static_cast<size_t>(maxTicks) + 1));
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
  Layout layout;
  const int width = layout.width = std::max(wavesX + wavesWidth + MARGIN, MARGIN * 2 + TextWidth(title));
  const int height = layout.height = y + MARGIN;
  auto text = [&](int x, int y, const std::string& t) { layout.items.push_back({Item::TEXT, x, y, 0, 0, PAPER, t}); };
  auto fill = [&](int x, int y, int w, int h, int value) { layout.items.push_back({Item::RECT, x, y, w, h, value, {}}); };

  text(MARGIN, TITLE_Y, title);
  fill(MARGIN, TITLE_Y + 14, width - 2 * MARGIN, 1, PAPER);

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
    text(x - TextWidth(number) / 2 + (t == 0 ? TextWidth(number) / 2 : 0), RULER_Y, number);
    layout.items.push_back({Item::GUIDE, x, ROWS_Y - 4, 1, height - MARGIN - (ROWS_Y - 4), PAPER, {}});
  }

  for (size_t s = 0; s < recording.signals.size(); ++s) {
    const int top = rowTop[s];
    const std::string& name = recording.signals[s].glyphs;
    text(wavesX - 8 - TextWidth(name), top + (HIGH_Y + LOW_Y) / 2 - 5, name);
    int previous = -1;
    for (int t = 0; t < samples; ++t) {
      const int value = recording.samples[static_cast<size_t>(t)][s];
      const int x = wavesX + t * step;
      if (previous >= 0 && previous != value) fill(x, top + HIGH_Y, 2, LOW_Y - HIGH_Y + 2, PAPER);
      if (value)
        fill(x, top + HIGH_Y, step, 2, TRUE_INK);
      else
        fill(x, top + LOW_Y, step, 2, FALSE_INK);
      previous = value;
    }
  }
  return layout;
}

// The layout's pixels, the texts drawn in the program's font when `withText`.
Canvas Paint(const Layout& layout, bool withText) {
  Canvas canvas(layout.width, layout.height);
  for (const Item& item : layout.items) {
    switch (item.kind) {
      case Item::TEXT:
        if (withText) canvas.Text(item.x, item.y, item.text, item.value);
        break;
      case Item::RECT: canvas.Fill(item.x, item.y, item.w, item.h, item.value); break;
      case Item::GUIDE:
        for (int y = item.y; y < item.y + item.h; y += GUIDE_PERIOD) canvas.Plot(item.x, y, item.value);
        break;
    }
  }
  return canvas;
}

}  // namespace

Picture DrawTimingDiagram(const TraceRecording& recording) {
  return Paint(LayOut(recording, MAX_DIAGRAM_TICKS), true).ToPicture();
}

VectorPicture TimingDiagramVectors(const TraceRecording& recording) {
  const Layout layout = LayOut(recording, MAX_VECTOR_DIAGRAM_TICKS);
  const Canvas canvas = Paint(layout, false);
  std::vector<LineHint> guides;
  for (const Item& item : layout.items) {
    if (item.kind != Item::GUIDE) continue;
    LineHint hint;
    hint.value = static_cast<uint8_t>(item.value);
    hint.dashOn = 1;
    hint.dashOff = GUIDE_PERIOD - 1;
    hint.corners = {{item.x, item.y}, {item.x, item.y + (item.h - 1) / GUIDE_PERIOD * GUIDE_PERIOD}};
    guides.push_back(std::move(hint));
  }
  VectorPicture picture = TracePicture(canvas.Pixels(), layout.width, layout.height,
                                       std::vector<uint32_t>(screen.view.colours, screen.view.colours + 4), guides);
  picture.title = Cp437ToUtf8(recording.title);
  for (const Item& item : layout.items)
    if (item.kind == Item::TEXT)
      picture.texts.push_back({item.x, item.y + BASELINE, false, Cp437ToUtf8(item.text), screen.view.colours[item.value & 3]});
  return picture;
}

std::string WaveDromJson(const TraceRecording& recording) {
  const size_t samples = std::min<size_t>(recording.samples.size(), MAX_VECTOR_DIAGRAM_TICKS + 1);
  std::string json = "{\"signal\": [";
  for (size_t s = 0; s < recording.signals.size(); ++s) {
    std::string wave;
    for (size_t t = 0; t < samples; ++t) {
      const uint8_t value = recording.samples[t][s];
      wave += t > 0 && value == recording.samples[t - 1][s] ? '.' : value ? '1' : '0';
    }
    json += std::string(s == 0 ? "\n" : ",\n") + "  {\"name\": " + JsonString(recording.signals[s].name) +
            ", \"wave\": " + JsonString(wave) + "}";
  }
  // WaveDrom numbers the ticks from "tick" along the top, as the pictures do.
  return json + "\n],\n\"head\": {\"text\": " + JsonString(Cp437ToUtf8(recording.title)) + ", \"tick\": 0}}\n";
}

}  // namespace vtx::analysis
