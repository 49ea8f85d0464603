// Pictures as vector shapes: the tracer, the screen's and the diagram's
// shapes, and the text exports (WaveDrom, LaTeX). The shapes are checked by
// a small model of an exact renderer here; tests/vector/e2e.sh rasterises
// the real files with librsvg and poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/screen_export.h"
#include "analysis/table_format.h"
#include "analysis/timing_diagram.h"
#include "analysis/vector_picture.h"
#include "display/drawing.h"
#include "display/palette.h"
#include "display/screen.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

using namespace vtx::analysis;

const std::vector<uint32_t> kColours = {0x101010, 0x20c020, 0xe02020, 0xf0f0e0};

// ------------------------------------------------- a model of an exact renderer

// The picture as an exact renderer paints it. Every edge must lie on the
// pixel grid (outlines on pixel corners; strokes along pixel centres, ending
// at centres with square ends or at edges with flat ends, dashes of whole
// pixels), so that each pixel is covered whole or not at all: the model
// checks that, then paints whole pixels.
std::vector<int> Render(const VectorPicture& picture) {
  const int w = picture.width, h = picture.height;
  auto index = [&](uint32_t colour) {
    return static_cast<int>(std::find(kColours.begin(), kColours.end(), colour) - kColours.begin());
  };
  std::vector<int> out(static_cast<size_t>(w) * h, index(picture.background));
  for (const VectorShape& shape : picture.shapes) {
    if (!shape.stroke) {
      // Non-zero winding, counted along each row from the sides that cross it.
      std::vector<int> crossing(static_cast<size_t>(w + 1) * h, 0);
      for (const auto& loop : shape.subpaths)
        for (size_t i = 0; i < loop.size(); ++i) {
          const HalfPoint a = loop[i], b = loop[(i + 1) % loop.size()];
          EXPECT_TRUE(a.x % 2 == 0 && a.y % 2 == 0) << "an outline corner off the pixel corners";
          EXPECT_TRUE(a.x == b.x || a.y == b.y) << "an outline side not along a row or column";
          if (a.x != b.x) continue;
          const int x = a.x / 2, step = b.y > a.y ? 1 : -1;
          for (int y = std::min(a.y, b.y) / 2; y < std::max(a.y, b.y) / 2; ++y)
            if (x >= 0 && x <= w && y >= 0 && y < h) crossing[static_cast<size_t>(y) * (w + 1) + x] += step;
        }
      for (int y = 0; y < h; ++y) {
        int winding = 0;
        for (int x = 0; x < w; ++x) {
          winding += crossing[static_cast<size_t>(y) * (w + 1) + x];
          if (winding != 0) out[static_cast<size_t>(y) * w + x] = index(shape.colour);
        }
      }
      continue;
    }
    const bool square = SquareEnds(shape);
    const int period = shape.dashOn == 0 ? 0 : shape.dashOn + shape.dashOff;
    for (const auto& line : shape.subpaths) {
      EXPECT_EQ(line.size(), 2u) << "strokes are straight";
      if (line.size() != 2) continue;
      const HalfPoint a = line[0], b = line[1];
      const bool across = a.y == b.y;
      EXPECT_TRUE(across || a.x == b.x) << "strokes run along rows or columns";
      const int aside = across ? a.y : a.x;
      EXPECT_EQ(aside % 2, 1) << "strokes run along pixel centres";
      const int from = across ? a.x : a.y, to = across ? b.x : b.y;
      EXPECT_EQ((from % 2 + 2) % 2, square ? 1 : 0) << "square ends at centres, flat ends at edges";
      EXPECT_EQ((to % 2 + 2) % 2, square ? 1 : 0);
      const int direction = to >= from ? 1 : -1;
      // The pixels along it, from the first: with square ends, from the
      // centre of the first pixel; with flat ends, from the edge before it.
      const int count = square ? std::abs(to - from) / 2 + 1 : std::abs(to - from) / 2;
      const int first = square ? (from - 1) / 2 : (direction > 0 ? from / 2 : from / 2 - 1);
      for (int k = 0; k < count; ++k) {
        if (period > 0 && k % period >= shape.dashOn) continue;
        const int along = first + direction * k, other = (aside - 1) / 2;
        const int x = across ? along : other, y = across ? other : along;
        if (x >= 0 && y >= 0 && x < w && y < h) out[static_cast<size_t>(y) * w + x] = index(shape.colour);
      }
    }
  }
  return out;
}

std::vector<int> AsInts(const std::vector<uint8_t>& values) { return {values.begin(), values.end()}; }

// The pixels a hint draws, as the drawing code draws a dashed route: one
// step at a time, corners counted once.
std::vector<std::pair<int, int>> Drawn(const LineHint& hint) {
  std::vector<std::pair<int, int>> pixels;
  int x = hint.corners[0].x, y = hint.corners[0].y, step = 0;
  auto visit = [&] {
    if (hint.dashOff == 0 || step % (hint.dashOn + hint.dashOff) < hint.dashOn) pixels.push_back({x, y});
    ++step;
  };
  visit();
  for (size_t k = 1; k < hint.corners.size(); ++k)
    while (x != hint.corners[k].x || y != hint.corners[k].y) {
      if (x != hint.corners[k].x)
        x += hint.corners[k].x > x ? 1 : -1;
      else
        y += hint.corners[k].y > y ? 1 : -1;
      visit();
    }
  return pixels;
}

// ------------------------------------------------------------------- tracing

TEST(VectorPicture, RandomPicturesComeBackPixelForPixel) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int w = 8 + static_cast<int>(random() % 40), h = 6 + static_cast<int>(random() % 30);
    std::vector<uint8_t> values(static_cast<size_t>(w) * h);
    // Blobs, single pixels, pixels touching only at corners, holes.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool runOn = x > 0 && random() % 3 != 0;
        values[static_cast<size_t>(y) * w + x] = runOn ? values[static_cast<size_t>(y) * w + x - 1] : random() % 4;
      }
    // Lines drawn over it, some of them covered again afterwards, as wires
    // are by later wires.
    std::vector<LineHint> lines;
    for (int n = 0; n < 6; ++n) {
      LineHint hint;
      hint.value = static_cast<uint8_t>(random() % 4);
      if (random() % 2) {
        hint.dashOn = 1 + static_cast<int>(random() % 3);
        hint.dashOff = 1 + static_cast<int>(random() % 3);
      }
      int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
      hint.corners.push_back({x, y});
      for (int k = 0; k < 4; ++k) {
        if (k % 2 == 0)
          x = static_cast<int>(random() % (w + 4)) - 2;  // now and then off the picture
        else
          y = static_cast<int>(random() % (h + 4)) - 2;
        hint.corners.push_back({x, y});
      }
      for (auto [px, py] : Drawn(hint))
        if (px >= 0 && py >= 0 && px < w && py < h) values[static_cast<size_t>(py) * w + px] = hint.value;
      lines.push_back(hint);
    }
    for (int n = 0; n < 10; ++n) values[random() % values.size()] = static_cast<uint8_t>(random() % 4);

    const VectorPicture picture = TracePicture(values, w, h, kColours, lines);
    ASSERT_EQ(Render(picture), AsInts(values)) << "round " << round;

    // The pixels a PDF paints again: exactly those beside a change of colour
    // (and under flat-ended strokes), each in its own colour, each once.
    std::vector<int> repainted(values.size(), 0);
    for (const VectorRect& r : picture.edgePixels)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          EXPECT_EQ(kColours[values[static_cast<size_t>(y) * w + x]], r.colour);
          ++repainted[static_cast<size_t>(y) * w + x];
        }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t v = values[static_cast<size_t>(y) * w + x];
        const bool edge = (x > 0 && values[static_cast<size_t>(y) * w + x - 1] != v) ||
                          (y > 0 && values[static_cast<size_t>(y - 1) * w + x] != v) ||
                          (x > 0 && y > 0 && values[static_cast<size_t>(y - 1) * w + x - 1] != v);
        if (edge) {
          EXPECT_EQ(repainted[static_cast<size_t>(y) * w + x], 1) << x << "," << y << " round " << round;
        }
        EXPECT_LE(repainted[static_cast<size_t>(y) * w + x], 1);
      }
  }
}

TEST(VectorPicture, PixelsTouchingAtACornerAreTwoOutlines) {
  // 1 0
  // 0 1
  const std::vector<uint8_t> values = {1, 0, 0, 1};
  const VectorPicture picture = TracePicture(values, 2, 2, kColours, {});
  ASSERT_EQ(picture.shapes.size(), 1u);
  ASSERT_EQ(picture.shapes[0].subpaths.size(), 2u);
  for (const auto& loop : picture.shapes[0].subpaths) EXPECT_EQ(loop.size(), 4u);  // a square each
  EXPECT_EQ(picture.background, kColours[0]);
}

TEST(VectorPicture, ARunOfOneColourIsOneOutlineNotOneShapeAPixel) {
  std::vector<uint8_t> values(20 * 5, 0);
  for (int y = 1; y < 4; ++y)
    for (int x = 2; x < 18; ++x) values[y * 20 + x] = 3;
  values[2 * 20 + 9] = 0;  // a hole
  const VectorPicture picture = TracePicture(values, 20, 5, kColours, {});
  ASSERT_EQ(picture.shapes.size(), 1u);
  const auto& loops = picture.shapes[0].subpaths;
  ASSERT_EQ(loops.size(), 2u);  // the outside and the hole
  EXPECT_EQ(loops[0].size(), 4u);
  EXPECT_EQ(loops[1].size(), 4u);
  EXPECT_EQ(Render(picture), AsInts(values));
}

TEST(VectorPicture, AWireBecomesStrokesOnlyWhereThePictureStillShowsIt) {
  // An L-shaped wire, and a later wire of another colour crossing it.
  std::vector<uint8_t> values(30 * 20, 0);
  LineHint wire{{{2, 5}, {20, 5}, {20, 15}}, 1, 0, 0};
  LineHint later{{{10, 1}, {10, 18}}, 2, 0, 0};
  for (auto [x, y] : Drawn(wire)) values[y * 30 + x] = 1;
  for (auto [x, y] : Drawn(later)) values[y * 30 + x] = 2;
  const VectorPicture picture = TracePicture(values, 30, 20, kColours, {wire, later});
  EXPECT_EQ(Render(picture), AsInts(values));
  std::vector<std::vector<HalfPoint>> green, red;
  for (const VectorShape& s : picture.shapes) {
    EXPECT_TRUE(s.stroke) << "every pixel of both wires is in a stroke";
    (s.colour == kColours[1] ? green : red) = s.subpaths;
  }
  // The first wire, cut where the second crosses it, one straight piece at
  // a time from pixel centre to pixel centre, the corner in both pieces.
  const std::vector<std::vector<HalfPoint>> greenPieces = {{{5, 11}, {19, 11}}, {{23, 11}, {41, 11}}, {{41, 11}, {41, 31}}};
  EXPECT_EQ(green.size(), greenPieces.size());
  for (size_t i = 0; i < std::min(green.size(), greenPieces.size()); ++i) {
    EXPECT_EQ(green[i][0].x, greenPieces[i][0].x);
    EXPECT_EQ(green[i][0].y, greenPieces[i][0].y);
    EXPECT_EQ(green[i][1].x, greenPieces[i][1].x);
    EXPECT_EQ(green[i][1].y, greenPieces[i][1].y);
  }
  EXPECT_EQ(red.size(), 1u);
}

TEST(VectorPicture, DashedWiresAreWholeDashesAndLonePixelsAreFilled) {
  std::vector<uint8_t> values(40 * 10, 0);
  // Dashes of two, gaps of two, counted from the first pixel around the corner.
  LineHint wire{{{1, 2}, {12, 2}, {12, 8}}, 2, DASH_DRAWN, DASH_PERIOD - DASH_DRAWN};
  for (auto [x, y] : Drawn(wire)) values[y * 40 + x] = 2;
  values[2 * 40 + 5] = 1;  // the second dash is half covered
  const VectorPicture picture = TracePicture(values, 40, 10, kColours, {wire});
  EXPECT_EQ(Render(picture), AsInts(values));
  int strokes = 0;
  for (const VectorShape& s : picture.shapes)
    if (s.stroke) {
      ++strokes;
      EXPECT_EQ(s.dashOn, DASH_DRAWN);
      EXPECT_EQ(s.dashOff, DASH_PERIOD - DASH_DRAWN);
      EXPECT_TRUE(SquareEnds(s));
    } else if (s.colour == kColours[2]) {
      // Only the dash's other half is left to the outlines.
      ASSERT_EQ(s.subpaths.size(), 1u);
      EXPECT_EQ(s.subpaths[0][0].x, 2 * 6);
      EXPECT_EQ(s.subpaths[0][0].y, 2 * 2);
    }
  EXPECT_EQ(strokes, 1);
}

TEST(VectorPicture, DotsOfOnePixelAreFlatEndedStrokes) {
  std::vector<uint8_t> values(33 * 3, 0);
  LineHint dots{{{0, 1}, {32, 1}}, 3, 1, 7};
  for (auto [x, y] : Drawn(dots)) values[y * 33 + x] = 3;
  values[1 * 33 + 16] = 2;  // one dot covered
  const VectorPicture picture = TracePicture(values, 33, 3, kColours, {dots});
  EXPECT_EQ(Render(picture), AsInts(values));
  ASSERT_EQ(picture.shapes.size(), 2u);  // the covering pixel's outline, and the dots
  const VectorShape& line = picture.shapes[1];
  EXPECT_TRUE(line.stroke);
  EXPECT_FALSE(SquareEnds(line));
  ASSERT_EQ(line.subpaths.size(), 2u);  // on each side of the covered dot
  EXPECT_EQ(line.subpaths[0][0].x, 0);  // from the left edge of the first dot
  EXPECT_EQ(line.subpaths[0][1].x, 2 * 9);  // to the right edge of the second
}

// ----------------------------------------------------------------------- SVG

TEST(VectorPicture, SvgHasTheSizeTitleShapesAndTexts) {
  VectorPicture picture = TracePicture({0, 3, 3, 0, 1, 1}, 3, 2, kColours, {{{{0, 1}, {2, 1}}, 1, 0, 0}});
  picture.title = "A<B & \"C\"\x01";
  picture.texts.push_back({40, 50, true, "Q\xC3\xBC<", kColours[3]});
  const std::string svg = SvgDocument(picture, 2);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\" viewBox=\"0 0 3 2\">\n", 0), 0u)
      << svg;
  EXPECT_NE(svg.find("<title>A&lt;B &amp; &quot;C&quot;?</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect width=\"3\" height=\"2\" fill=\"#101010\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<path fill=\"#f0f0e0\" d=\"M1 0h2v1h-2z\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke=\"#20c020\" stroke-width=\"1\" stroke-linecap=\"square\" d=\"M1.5 1.5h1\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"40\" y=\"50\" fill=\"#f0f0e0\" text-anchor=\"end\">Q\xC3\xBC&lt;</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(VectorPicture, TextsAreMadeValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 \xFC.VTX", "Latin-1 ?.VTX"},             // a lone byte of another encoding
      {"\xC3", "?"},                                     // cut short
      {"\xC0\xAF", "??"},                                // an overlong slash
      {"\xED\xA0\x80", "???"},                           // a surrogate
      {"\xF4\x90\x80\x80", "????"},                      // past U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ValidUtf8(in), out) << in;
}

// --------------------------------------------------------------- the screen

class ScreenVectorsTest : public ProgramTest {};

// Every wire RedrawAll draws is reported with its route: where no later wire
// or the top bar covers it, the screen shows each of its pixels in its colour.
TEST_F(ScreenVectorsTest, TheWiresReportedAreTheWiresDrawn) {
  for (const char* name : {"HALFADD.VTX", "COUNTER4.VTX", "SHIFT4.VTX", "LATCH.VTX"}) {
    for (Palette palette : {Palette::CLASSIC, Palette::SAFE}) {
      SetPalette(palette);
      tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name, {.artwork = true});
      const std::vector<WireRoute> wires = CircuitWires();
      ASSERT_FALSE(wires.empty()) << name;
      std::vector<int> last(SCREEN_WIDTH * SCREEN_HEIGHT, -1);
      for (const WireRoute& w : wires) {
        LineHint hint;
        for (int k = 0; k < w.count; ++k) hint.corners.push_back({w.corners[k][0], w.corners[k][1]});
        if (w.dashed) hint.dashOn = DASH_DRAWN, hint.dashOff = DASH_PERIOD - DASH_DRAWN;
        EXPECT_EQ(w.dashed, palette == Palette::SAFE && w.colour == 10);
        for (auto [x, y] : Drawn(hint))
          if (x >= 0 && y >= TOP_BAR_HEIGHT && x < SCREEN_WIDTH && y < SCREEN_HEIGHT) last[y * SCREEN_WIDTH + x] = w.colour;
      }
      for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i)
        if (last[i] >= 0) {
          ASSERT_EQ(ShownValue(i % SCREEN_WIDTH, i / SCREEN_WIDTH), PageValue(last[i], PAGE_A)) << name;
        }
    }
  }
  SetPalette(Palette::CLASSIC);
}

TEST_F(ScreenVectorsTest, ShapesGiveBackTheScreenAndItsCuts) {
  for (const char* name : {"HALFADD.VTX", "COUNTER4.VTX"}) {
    for (bool grid : {false, true}) {
      SetPalette(grid ? Palette::SAFE : Palette::CLASSIC);
      tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name, {.artwork = true, .grid = grid});
      for (auto [noBar, crop] : {std::pair{false, false}, {true, false}, {false, true}}) {
        const ScreenArea area = PictureArea(noBar, crop);
        const Picture pixels = ScreenPixels(area);
        VectorPicture shapes = ScreenVectors(area);
        ASSERT_EQ(shapes.width, area.width);
        ASSERT_EQ(shapes.height, area.height);
        // The model renderer reports colours by their place in kColours.
        std::vector<int> expected;
        for (uint32_t rgb : pixels.rgb)
          expected.push_back(static_cast<int>(std::find(screen.view.colours, screen.view.colours + 4, rgb) - screen.view.colours));
        for (VectorShape& s : shapes.shapes)
          s.colour = kColours[std::find(screen.view.colours, screen.view.colours + 4, s.colour) - screen.view.colours];
        shapes.background =
            kColours[std::find(screen.view.colours, screen.view.colours + 4, shapes.background) - screen.view.colours];
        EXPECT_EQ(Render(shapes), expected) << name << " grid " << grid << " noBar " << noBar << " crop " << crop;
        bool strokes = false;
        for (const VectorShape& s : shapes.shapes) strokes = strokes || s.stroke;
        EXPECT_TRUE(strokes) << "the wires are strokes";
      }
    }
  }
  SetPalette(Palette::CLASSIC);
}

TEST_F(ScreenVectorsTest, TheAreasOfAPicture) {
  tool::OpenCircuit(std::string(VOLTARIX_SOURCE_DIR) + "/examples/HALFADD.VTX", {.artwork = true});
  const ScreenArea all = PictureArea(false, false), noBar = PictureArea(true, false), crop = PictureArea(false, true);
  EXPECT_EQ(std::vector<int>({all.x, all.y, all.width, all.height}), std::vector<int>({0, 0, 640, 480}));
  EXPECT_EQ(std::vector<int>({noBar.x, noBar.y, noBar.width, noBar.height}),
            std::vector<int>({0, TOP_BAR_HEIGHT, 640, 480 - TOP_BAR_HEIGHT}));
  // Every part inside the crop, with the margin to spare where the screen allows.
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    EXPECT_GE(o.x - CROP_MARGIN, crop.x);
    EXPECT_GE(o.y - CROP_MARGIN, crop.y);
    EXPECT_LE(o.x + 18 + CROP_MARGIN, crop.x + crop.width);
    EXPECT_LE(o.y + 12 + CROP_MARGIN, crop.y + crop.height);
  }
  EXPECT_LT(crop.width, 640);
  EXPECT_LT(crop.height, 467);
  // Nothing to crop to: the screen below the bar.
  circuit.count = 0;
  const ScreenArea empty = PictureArea(false, true);
  EXPECT_EQ(std::vector<int>({empty.x, empty.y, empty.width, empty.height}),
            std::vector<int>({0, TOP_BAR_HEIGHT, 640, 480 - TOP_BAR_HEIGHT}));
  // Parts off the screen's edges: the crop stops at the edges.
  circuit.count = 1;
  circuit.rows[0] = {AND, -30, 470, -1, -1, TRUE_VALUE, FALSE_VALUE};
  const ScreenArea edge = PictureArea(false, true);
  EXPECT_EQ(edge.x, 0);
  EXPECT_EQ(edge.y + edge.height, 480);
}

// ------------------------------------------------------------- the diagram

TraceRecording SmallRecording() {
  TraceRecording r;
  r.title = "T\x81.VTX";  // code page 437: u with diaeresis
  Signal clock{0, SignalKind::CLOCK, "CLK1", "CLK1"};
  Signal q{1, SignalKind::TERMINAL, "Q \"0\"", "Q \"0\""};
  r.signals = {clock, q};
  r.samples = {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 0}};
  r.totalTicks = 4;
  return r;
}

class TimingDiagramVectorsTest : public ProgramTest {};

TEST_F(TimingDiagramVectorsTest, SameRowsWithTheWordsAsText) {
  LoadArtworkOrStandInFont();
  InitScreen();
  const TraceRecording r = SmallRecording();
  const Picture pixels = DrawTimingDiagram(r);
  const VectorPicture shapes = TimingDiagramVectors(r);
  EXPECT_EQ(shapes.width, pixels.width);
  EXPECT_EQ(shapes.height, pixels.height);
  std::vector<std::string> words;
  for (const VectorText& t : shapes.texts) words.push_back(t.utf8);
  for (const char* word : {"CLK1", "Q \"0\"", "0", "1", "2", "3", "4", "T\xC3\xBC.VTX   ticks 0 to 4"})
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
  // The shapes are the picture's, less its words: where the picture shows
  // no text, they give it back.
  bool waves = false;
  for (const VectorShape& s : shapes.shapes) waves = waves || s.colour == screen.view.colours[1];
  EXPECT_TRUE(waves);
}

TEST_F(TimingDiagramVectorsTest, LongTracesAreCutOnlyAtTheVectorLimit) {
  LoadArtworkOrStandInFont();
  InitScreen();
  TraceRecording r = SmallRecording();
  r.samples.assign(MAX_VECTOR_DIAGRAM_TICKS + 50, {1, 0});
  for (size_t t = 0; t < r.samples.size(); t += 2) r.samples[t] = {0, 1};
  r.totalTicks = r.samples.size() - 1;
  const int pictureWidth = DrawTimingDiagram(r).width;
  const VectorPicture shapes = TimingDiagramVectors(r);
  EXPECT_GT(shapes.width, 3 * pictureWidth);
  bool told = false;
  for (const VectorText& t : shapes.texts)
    told = told || t.utf8.find("ticks 0 to " + std::to_string(MAX_VECTOR_DIAGRAM_TICKS) + " of " +
                               std::to_string(r.totalTicks)) != std::string::npos;
  EXPECT_TRUE(told);
}

TEST(WaveDrom, OneCharacterATickAndNamesAsJsonStrings) {
  const std::string json = WaveDromJson(SmallRecording());
  EXPECT_EQ(json,
            "{\"signal\": [\n"
            "  {\"name\": \"CLK1\", \"wave\": \"10101\"},\n"
            "  {\"name\": \"Q \\\"0\\\"\", \"wave\": \"0.1.0\"}\n"
            "],\n"
            "\"head\": {\"text\": \"T\xC3\xBC.VTX\", \"tick\": 0}}\n");
  TraceRecording none = SmallRecording();
  none.signals.clear();
  for (auto& s : none.samples) s.clear();
  EXPECT_EQ(WaveDromJson(none).rfind("{\"signal\": [\n],", 0), 0u);
}

// ---------------------------------------------------------------------- LaTeX

TEST(LatexTables, SpecialCharactersAreEscaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"Q_1", "Q\\_1"},
      {"a&b", "a\\&b"},
      {"50%", "50\\%"},
      {"#1", "\\#1"},
      {"$x$", "\\$x\\$"},
      {"{}", "\\{\\}"},
      {"a\\b", "a\\textbackslash{}b"},
      {"x^2", "x\\textasciicircum{}2"},
      {"~n", "\\textasciitilde{}n"},
      {"<|>", "\\textless{}\\textbar{}\\textgreater{}"},
      {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},  // UTF-8 as it is
  };
  for (auto [in, out] : cases) EXPECT_EQ(LatexText(in), out) << in;
}

TEST(LatexTables, ATabularWithTheBarBetweenInputsAndOutputs) {
  std::string text;
  TableWriter writer(&text, ParseFormat("latex"), {"A", "B_1", "Out"}, 2);
  writer.Header();
  writer.Row({"0", "1", "1"});
  writer.End();
  EXPECT_EQ(text,
            "\\begin{tabular}{cc|c}\n"
            "A & B\\_1 & Out \\\\\n"
            "\\hline\n"
            "0 & 1 & 1 \\\\\n"
            "\\end{tabular}\n");
  EXPECT_EQ(ParseFormat("tex"), Format::LATEX);
}

}  // namespace
}  // namespace vtx::test
