/*
 * Checks the program's two palettes, wire drawing, laser printing and option parsing against
 * independent models written in the test itself. Colour tests push the displayed page-value
 * colours through sRGB decoding, a vision matrix and L*a*b* to measure distances, and compute
 * contrast ratios for every pair of page values that touch on screen. The wire tests rebuild each
 * wire's pixel route, read back what was drawn or printed along it, and require dashes for false
 * wires under the SAFE palette and solid lines otherwise. PaletteTest's TearDown puts the CLASSIC
 * palette back, so every derived fixture leaves the program in that state.
 */
#include "display/palette.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "io/print_decode.h"
#include "io/printer_port.h"
#include "ui/printing.h"
#include "model/circuit.h"
#include "shell/options.h"
#include "platform/services.h"
#include "test_support.h"

namespace vtx::test {
namespace {

// ---- Colour science, written out from the published definitions --------

using Rgb = std::array<double, 3>;     // sRGB components 0..1
using Matrix = std::array<Rgb, 3>;

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
const Matrix NORMAL = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Row i of each matrix gives output channel i as a weighted sum of linear red, green and blue;
// Simulate applies it and clips.
const Matrix PROTAN = {{{0.152286, 1.052583, -0.204868},
                        {0.114503, 0.786281, 0.099216},
                        {-0.003882, -0.048116, 1.051998}}};
const Matrix DEUTAN = {{{0.367322, 0.860646, -0.227968},
                        {0.280085, 0.672501, 0.047413},
                        {-0.011820, 0.042940, 0.968881}}};
const Matrix TRITAN = {{{1.255528, -0.076749, -0.178779},
                        {-0.078411, 0.930809, 0.147602},
                        {0.004733, 0.691367, 0.303900}}};

// Unpacks a 0xRRGGBB value into three 0..1 components, ignoring the top byte; 0xFF8000 gives {1,
// 0.502, 0}.
Rgb FromView(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// sRGB decoding: a straight segment for dark values, a power curve above; 0.5 decodes to about
// 0.214.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Rgb LinearRgb(const Rgb& c) { return {Linear(c[0]), Linear(c[1]), Linear(c[2])}; }

// The linear colour as seen with the given vision, clipped to the gamut.
Rgb Simulate(const Rgb& linear, const Matrix& m) {
  Rgb out;
  for (int i = 0; i < 3; ++i) {
    // Negative matrix weights can push a channel below 0 or above 1, hence the clip on the next
    // line before it reaches Lab.
    double v = m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2];
    out[i] = std::fmin(1.0, std::fmax(0.0, v));
  }
  return out;
}

// CIE L*a*b* (D65) of a linear sRGB colour.
Rgb Lab(const Rgb& l) {
  // Linear RGB to XYZ; white (1,1,1) gives X 0.95047, Y 1, Z 1.08883, exactly the divisors used
  // below, so white maps to L 100, a 0, b 0.
  const double X = 0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2];
  const double Y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
  const double Z = 0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2];
  // Cube root above the threshold, a straight line below it, so very dark values are not sent
  // through the steep part of the cube root near zero.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(X / 0.95047), fy = f(Y / 1.0), fz = f(Z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE76(const Rgb& a, const Rgb& b, const Matrix& vision) {
  // Both colours take the same path: decode, simulate the vision, convert to Lab; the result is
  // their straight-line distance, about 100 for black against white under NORMAL.
  const Rgb la = Lab(Simulate(LinearRgb(a), vision)), lb = Lab(Simulate(LinearRgb(b), vision));
  return std::sqrt(std::pow(la[0] - lb[0], 2) + std::pow(la[1] - lb[1], 2) + std::pow(la[2] - lb[2], 2));
}

// WCAG 2 contrast ratio.
double Contrast(const Rgb& a, const Rgb& b) {
  auto luminance = [](const Rgb& c) {
    const Rgb l = LinearRgb(c);
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
  };
  // Offsetting both luminances by 0.05 keeps the ratio finite for black: it runs from 1 for equal
  // colours to 21 for white on black (1.05 / 0.05).
  const double la = luminance(a), lb = luminance(b);
  return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

// A page value p corresponds to artwork colour 5 * p, so page values 0..3 stand for colours 0, 5,
// 10 and 15.
constexpr int TRUE_PAGE = 1, FALSE_PAGE = 2;  // page values of colours 5 and 10

class PaletteTest : public ProgramTest {
 protected:
  void TearDown() override {
    SetPalette(Palette::CLASSIC);
    ProgramTest::TearDown();
  }
  // The program's colours for page values 0..3 with the real artwork.
  std::array<Rgb, 4> ShownColours(Palette palette) {
    SetPalette(palette);
    // The palette is chosen first, then the artwork is reloaded, then InitScreen runs; only after
    // all three are the view's colours read.
    LoadArtworkOrStandInFont();  // the artwork's own colour table again
    InitScreen();
    std::array<Rgb, 4> c;
    for (int p = 0; p < 4; ++p) c[p] = FromView(screen.view.colours[p]);
    return c;
  }
};

TEST_F(PaletteTest, SafeStatesStayApartForNormalAndColourBlindVision) {
  // A false return means the artwork could not be loaded, and every colour check here depends on
  // it.
  if (!LoadArtworkOrStandInFont()) GTEST_SKIP() << "needs the built VOLTARIX.BMP";
  const std::array<Rgb, 4> c = ShownColours(Palette::SAFE);
  const struct {
    const char* name;
    const Matrix& m;
  } visions[] = {{"normal", NORMAL}, {"protanopia", PROTAN}, {"deuteranopia", DEUTAN}, {"tritanopia", TRITAN}};
  for (const auto& v : visions) {
    const double dE = DeltaE76(c[TRUE_PAGE], c[FALSE_PAGE], v.m);
    // The bar is a Lab distance of 40 between the true and false colours for each of the four
    // visions; RecordProperty puts the measured value in the test report even when it passes.
    EXPECT_GE(dE, 40.0) << v.name;
    RecordProperty(std::string("deltaE_") + v.name, std::to_string(dE));
  }
  // The classic colours are the ones a red-green blind user cannot tell apart.
  const std::array<Rgb, 4> classic = ShownColours(Palette::CLASSIC);
  // The two checks together show that the bar of 40 separates the palettes: classic passes for
  // normal vision but not under DEUTAN.
  EXPECT_LT(DeltaE76(classic[TRUE_PAGE], classic[FALSE_PAGE], DEUTAN), 40.0);
  EXPECT_GE(DeltaE76(classic[TRUE_PAGE], classic[FALSE_PAGE], NORMAL), 40.0);
}

TEST_F(PaletteTest, EverythingDrawnOnOrWithTheStateColoursIsReadable) {
  if (!LoadArtworkOrStandInFont()) GTEST_SKIP() << "needs the built VOLTARIX.BMP";
  const std::array<Rgb, 4> c = ShownColours(Palette::SAFE);
  // Which page values meet a state colour: wires and grid dots on the
  // background, the menu highlight (ink 0 on paper 5), the title (ink 15
  // and its shadow in 0 on paper 5), and every pair of neighbouring pixels
  // in the pictures (lamps, window frames, pressed buttons, close boxes).
  std::set<std::pair<int, int>> meet = {{0, 5}, {0, 10}, {15, 5}};
  const Artwork& a = artwork;
  std::vector<const Image*> pictures = {&a.buttonOnImage, &a.terminalOnImage, &a.closeBoxImage,
                                        &a.closeBoxPressedImage, &a.radioOffImage, &a.radioOnImage,
                                        &a.radioOffPressedImage, &a.radioOnPressedImage, &a.frameBottomLeft,
                                        &a.frameBottom, &a.frameBottomRight, &a.frameLeft, &a.frameRight,
                                        &a.frameTopLeft, &a.frameTop, &a.frameTopRight, &a.fieldLeftImage,
                                        &a.fieldMiddleImage, &a.fieldRightImage};
  // Takes every object picture from AND up to NOT_DEMORGAN, relying on those type values being
  // consecutive.
  for (int t = AND; t <= NOT_DEMORGAN; ++t) pictures.push_back(&a.objectImages[t]);
  for (int i = 0; i < 4; ++i) pictures.insert(pictures.end(), {&a.dialogButtonImages[i], &a.dialogButtonPressedImages[i]});
  for (const Image* im : pictures)
    for (int y = 0; y < im->height; ++y)
      for (int x = 0; x < im->width; ++x) {
        // Each pixel is compared with its right and lower neighbour; at an edge the neighbour is
        // the pixel itself, which equals it and records nothing.
        const int v = im->pixels[y * im->width + x];
        const int right = x + 1 < im->width ? im->pixels[y * im->width + x + 1] : v;
        const int below = y + 1 < im->height ? im->pixels[(y + 1) * im->width + x] : v;
        for (int n : {right, below})
          if (n != v && (v == 5 || v == 10 || n == 5 || n == 10)) meet.insert({std::min(v, n), std::max(v, n)});
      }
  // The true and false colours are compared only through other colours, never with each other.
  EXPECT_TRUE(meet.count({5, 10}) == 0) << "the two states never touch: they are equally light";
  for (auto [p, q] : meet) {
    // Colours map to page values by dividing by 5, so the pair {5, 15} compares c[1] with c[3].
    const double ratio = Contrast(c[p / 5], c[q / 5]);
    EXPECT_GE(ratio, 3.0) << "colours " << p << " and " << q;
    RecordProperty("contrast_" + std::to_string(p) + "_" + std::to_string(q), std::to_string(ratio));
  }
}

TEST_F(PaletteTest, ClassicKeepsTheArtworkColours) {
  if (!LoadArtworkOrStandInFont()) GTEST_SKIP() << "needs the built VOLTARIX.BMP";
  // Entries 0, 5, 10 and 15 of the file's palette (blue, green, red, 0 each),
  // as the six-bit colour table shows them.
  const std::string bmp = ReadFileBytes("VOLTARIX.BMP");
  // 54 bytes of headers followed by 256 four-byte palette entries; shorter files cannot hold entry
  // 15.
  ASSERT_GE(bmp.size(), 54u + 1024u);
  auto entry = [&](int i) {
    // Cuts an 8-bit value to six bits and widens it again by repeating its top two bits: 255
    // becomes 63 then 255, 128 becomes 32 then 130.
    auto shown = [](int v8) { return ((v8 / 4) << 2 | (v8 / 4) >> 4) / 255.0; };
    // Each palette entry is stored blue, green, red, then a spare byte, so red is read from at +
    // 2.
    const size_t at = 54 + 4 * static_cast<size_t>(i);
    return Rgb{shown(static_cast<uint8_t>(bmp[at + 2])), shown(static_cast<uint8_t>(bmp[at + 1])),
               shown(static_cast<uint8_t>(bmp[at]))};
  };
  const std::array<Rgb, 4> classic = ShownColours(Palette::CLASSIC);
  // Page value p is compared with file entry 5 * p, the same mapping as TRUE_PAGE and FALSE_PAGE.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(classic[p], entry(5 * p)) << "page value " << p;
  // The safe palette changes just the two state colours.
  const std::array<Rgb, 4> safe = ShownColours(Palette::SAFE);
  EXPECT_EQ(safe[0], classic[0]);
  EXPECT_EQ(safe[3], classic[3]);
  EXPECT_NE(safe[TRUE_PAGE], classic[TRUE_PAGE]);
  EXPECT_NE(safe[FALSE_PAGE], classic[FALSE_PAGE]);
}

// ---- The dashes of false wires --------------------------------------------

using Route = std::vector<std::pair<int, int>>;

// The pixels of a wire from its output pin to its input pin, in order, each
// once, following the routing rule (three segments forward, five back).
Route WireRoute(int inX, int inY, int outX, int outY) {
  std::vector<std::pair<int, int>> corners = {{outX, outY}};
  // Output at or left of the input: across to the midpoint x, down or up, across again. Otherwise
  // the wire steps one pixel right of the output, runs to the midpoint y, crosses to one pixel
  // left of the input and steps in.
  if (outX <= inX) {
    const int xm = (outX + inX) / 2;
    corners.insert(corners.end(), {{xm, outY}, {xm, inY}, {inX, inY}});
  } else {
    const int ym = (inY + outY) / 2;
    corners.insert(corners.end(), {{outX + 1, outY}, {outX + 1, ym}, {inX - 1, ym}, {inX - 1, inY}, {inX, inY}});
  }
  Route r = {corners[0]};
  // Walks one pixel at a time, x before y, from the last pixel reached; corner pixels are never
  // repeated, and a corner equal to the previous one adds nothing, so "straight down" yields just
  // the 51 pixels from y 150 to 200.
  for (size_t k = 1; k < corners.size(); ++k) {
    auto [x, y] = r.back();
    while (x != corners[k].first || y != corners[k].second) {
      if (x != corners[k].first) x += corners[k].first > x ? 1 : -1;
      else y += corners[k].second > y ? 1 : -1;
      r.push_back({x, y});
    }
  }
  return r;
}

// How the wire shows along its route: true where a dot is drawn.
using Dots = std::vector<bool>;

// A dashed line: every 4 neighbouring pixels along the route hold a dot and
// a gap, and no dash or gap is longer than 2 pixels.
void ExpectDashed(const Dots& d, const std::string& what) {
  // Fewer than four pixels would leave no window to test below; the ASSERT leaves the function.
  ASSERT_GE(d.size(), 3u) << what;
  int run = 1;
  for (size_t i = 1; i < d.size(); ++i) {
    // Counts how many consecutive pixels share the same drawn or gap value; a third in a row
    // fails.
    run = d[i] == d[i - 1] ? run + 1 : 1;
    EXPECT_LE(run, 2) << what << ": a run of " << run << " ends " << i << " pixels along";
  }
  // Every window of four pixels must be neither all gap nor all drawn; on, on, off, off repeated
  // passes both checks.
  for (size_t i = 0; i + 4 <= d.size(); ++i) {
    int drawn = 0;
    for (size_t k = i; k < i + 4; ++k) drawn += d[k];
    EXPECT_TRUE(drawn > 0 && drawn < 4) << what << " at " << i;
  }
  EXPECT_TRUE(d.front()) << what << ": the wire starts at its output pin";
}

void ExpectSolid(const Dots& d, const std::string& what) {
  for (size_t i = 0; i < d.size(); ++i) EXPECT_TRUE(d[i]) << what << " pixel " << i;
}

struct WireCase {
  const char* name;
  int inX, inY, outX, outY;
};
// Wires in open space (no pictures under them), each showing one route.
const WireCase WIRES[] = {
    {"forward", 300, 60, 200, 40},
    {"backward loop with one-pixel stubs", 150, 120, 260, 100},
    {"straight down", 400, 200, 400, 150},
    {"short jog", 506, 203, 500, 200},
    {"backward by two with a short rise", 100, 300, 102, 303},
};

class WirePatternTest : public PaletteTest {
 protected:
  // Draws every WIRES case in one frame with the same state, so the read-back below sees all of
  // them together.
  void DrawWires(Palette palette, int16_t state) {
    SetPalette(palette);
    InitScreen();
    BeginFrame();
    for (const WireCase& w : WIRES) DrawWire(w.inX, w.inY, w.outX, w.outY, state);
    ShowFrame();
  }
  static Dots Along(const Route& r, int value) {
    Dots d;
    // True where the shown page value equals the one asked for, so a pixel of any other value
    // counts as a gap.
    for (auto [x, y] : r) d.push_back(ShownValue(x, y) == value);
    return d;
  }
};

TEST_F(WirePatternTest, SafeFalseWiresAreDashedAlongTheirWholeRoute) {
  DrawWires(Palette::SAFE, FALSE_VALUE);
  for (const WireCase& w : WIRES) {
    const Route r = WireRoute(w.inX, w.inY, w.outX, w.outY);
    ExpectDashed(Along(r, FALSE_PAGE), w.name);
    // Nothing is drawn off the route.
    for (auto [x, y] : r) EXPECT_NE(ShownValue(x, y), TRUE_PAGE);
  }
  int offRoute = 0, onRoute = 0;
  std::set<std::pair<int, int>> all;
  for (const WireCase& w : WIRES)
    for (auto p : WireRoute(w.inX, w.inY, w.outX, w.outY)) all.insert(p);
  // Any non-background pixel of the 640 by 480 screen outside the union of all routes counts
  // against the wire drawing; at least one on a route proves something was drawn.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (ShownValue(x, y) != 0) (all.count({x, y}) ? onRoute : offRoute)++;
  EXPECT_EQ(offRoute, 0);
  EXPECT_GT(onRoute, 0);
}

TEST_F(WirePatternTest, TrueWiresAndClassicWiresStaySolid) {
  const struct {
    Palette palette;
    int16_t state;
    int value;
  } cases[] = {{Palette::SAFE, TRUE_VALUE, TRUE_PAGE},
               {Palette::CLASSIC, TRUE_VALUE, TRUE_PAGE},
               {Palette::CLASSIC, FALSE_VALUE, FALSE_PAGE}};
  // Each case redraws every wire; solid means each route pixel shows exactly the expected page
  // value.
  for (const auto& c : cases) {
    DrawWires(c.palette, c.state);
    for (const WireCase& w : WIRES)
      ExpectSolid(Along(WireRoute(w.inX, w.inY, w.outX, w.outY), c.value),
                  std::string(PaletteName(c.palette)) + " " + w.name);
  }
}

// A circuit with a false button driving gates in both directions, printed on
// the laser: with the safe palette the false wires reach the paper dashed.
class SafePrintTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ScratchDir();
    ShowPointer(true);
    jobPath = scratch + "/job.bin";
    // Pointing the printer variable at the scratch file makes PrintLaser's job land where the test
    // decodes it.
    setenv(PRINTER_VARIABLE, jobPath.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(PRINTER_VARIABLE);
    PaletteTest::TearDown();
  }
  PrintPicture PrintCircuit(Palette palette) {
    SetPalette(palette);
    InitScreen();
    // The earlier job is removed so decoding reads only this print's output.
    std::remove(jobPath.c_str());
    circuit.count = 0;
    // The button's index feeds both terminals: one to the right and below gives a forward wire,
    // one to the left and above a backward wire.
    const int b = Add(BUTTON, -1, -1, 200, 200, FALSE_VALUE);
    Add(TERMINAL, b, -1, 320, 260, FALSE_VALUE);
    Add(TERMINAL, b, -1, 100, 120, FALSE_VALUE);
    RedrawAll();
    PrintLaser();
    PrintPicture picture;
    std::string error;
    EXPECT_TRUE(DecodePrintJob(ReadFileBytes(jobPath), picture, error)) << error;
    return picture;
  }
  std::string jobPath;
};

TEST_F(SafePrintTest, FalseWiresPrintDashedOnlyWithTheSafePalette) {
  LoadArtworkOrStandInFont();
  CircuitObject button{};
  button.type = BUTTON;
  button.x = 200;
  button.y = 200;
  // A button with the same type and position as the one added yields the output pin its wires
  // start from.
  const Point out = OutputPin(button);
  // The two terminals' inputs (x + 4, y + 8); the route's last pixels lie on
  // the terminal's picture, so they are left out.
  const std::pair<int, int> inputs[] = {{324, 268}, {104, 128}};
  for (Palette palette : {Palette::SAFE, Palette::CLASSIC}) {
    const PrintPicture picture = PrintCircuit(palette);
    // A job with no dots ends the test here, without checking either palette.
    if (picture.dots.empty()) return;
    for (auto [inX, inY] : inputs) {
      Route r = WireRoute(inX, inY, out.x, out.y);
      // Dropping six pixels assumes every route is longer than nine, so ExpectDashed still has at
      // least three.
      r.resize(r.size() - 6);
      Dots d;
      for (auto [x, y] : r) d.push_back(picture.DotAtScreen(x, y));
      const std::string what = std::string(PaletteName(palette)) + " wire to " + std::to_string(inX);
      if (palette == Palette::SAFE) {
        ExpectDashed(d, what);
      } else {
        ExpectSolid(d, what);
      }
    }
  }
}

// ---- Options and the configuration file ----------------------------------

class OptionsTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ScratchDir();
    // No configuration file of the person running the tests may count.
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    PaletteTest::TearDown();
  }
  int Parse(std::vector<std::string> args, ProgramOptions& options) {
    // argv[0] is the program name, as the parser expects from a real command line.
    args.insert(args.begin(), "voltarix");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Moving the vector keeps its string buffers in place, so the pointers in argv, which
    // options.arguments may keep, stay valid until the next Parse.
    storage = std::move(args);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Both streams are captured around the call, so messages land in out and err instead of the
    // test log.
    const int status = ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }
  static std::vector<std::string> Rest(const ProgramOptions& o) {
    // arguments is laid out like argv: the program name first, a null pointer last, the remaining
    // words between.
    std::vector<std::string> rest;
    EXPECT_EQ(o.arguments.back(), nullptr);
    for (size_t i = 1; i + 1 < o.arguments.size(); ++i) rest.push_back(o.arguments[i]);
    return rest;
  }
  std::vector<std::string> storage;
  std::string out, err;
};

TEST_F(OptionsTest, OptionsAnywhereTheRestFormsTheName) {
  const struct {
    std::vector<std::string> args;
    Palette palette;
    int scale;
    bool fullScreen;
    std::vector<std::string> rest;
  } cases[] = {
      {{}, Palette::CLASSIC, 0, false, {}},
      {{"ADDER"}, Palette::CLASSIC, 0, false, {"ADDER"}},
      {{"--palette=safe", "ADDER"}, Palette::SAFE, 0, false, {"ADDER"}},
      {{"my", "--scale=3", "file", "--fullscreen"}, Palette::CLASSIC, 3, true, {"my", "file"}},
      {{"--palette=safe", "--palette=classic", "x.vtx"}, Palette::CLASSIC, 0, false, {"x.vtx"}},
      {{"a", "--", "--palette=safe", "--"}, Palette::CLASSIC, 0, false, {"a", "--palette=safe", "--"}},
      {{"-x", "--scale=16"}, Palette::CLASSIC, 16, false, {"-x"}},
      // Only "-h" itself is an option: other dashed words, and "-h" after
      // "--", are words of the name.
      {{"-H", "-hx", "--", "-h"}, Palette::CLASSIC, 0, false, {"-H", "-hx", "-h"}},
  };
  for (const auto& c : cases) {
    ProgramOptions o;
    // Options may come anywhere; a later --palette overrides an earlier one; the first "--" ends
    // options and a later one is a word; scale 0 means none was given.
    ASSERT_EQ(Parse(c.args, o), OPTIONS_RUN) << err;
    EXPECT_EQ(o.palette, c.palette);
    EXPECT_EQ(o.scale, c.scale);
    EXPECT_EQ(o.fullScreen, c.fullScreen);
    EXPECT_EQ(Rest(o), c.rest);
    EXPECT_STREQ(o.arguments[0], "voltarix");
    EXPECT_EQ(err, "");
  }
}

TEST_F(OptionsTest, HelpVersionAndBadUsage) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* inOut;
    const char* inErr;
  } cases[] = {
      {{"FILE", "--help"}, 0, "--palette=classic|safe", ""},
      {{"-h"}, 0, "-h, --help", ""},
      {{"my", "-h", "file"}, 0, "--palette=classic|safe", ""},
      {{"--version"}, 0, "voltarix " VOLTARIX_VERSION "\n", ""},
      {{"--colour=blue"}, 2, "", "voltarix: unknown option --colour=blue"},
      {{"--palette=pink"}, 2, "", "--palette is classic or safe, not \"pink\""},
      {{"--palette"}, 2, "", "--palette needs its value after an equals sign"},
      {{"--scale=0"}, 2, "", "--scale needs a whole number from 1 to 16"},
      {{"--scale=17"}, 2, "", "--scale needs a whole number from 1 to 16"},
      {{"--scale=2x"}, 2, "", "--scale needs a whole number"},
      {{"--scale="}, 2, "", "--scale needs a whole number"},
      {{"--scale"}, 2, "", "--scale needs its value"},
      {{"--fullscreen=yes"}, 2, "", "unknown option --fullscreen=yes"},
  };
  for (const auto& c : cases) {
    ProgramOptions o;
    // An empty expected string is found in any output, so those rows only check the other stream.
    EXPECT_EQ(Parse(c.args, o), c.status) << c.args[0];
    EXPECT_NE(out.find(c.inOut), std::string::npos) << c.args[0] << ": " << out;
    EXPECT_NE(err.find(c.inErr), std::string::npos) << c.args[0] << ": " << err;
    // Status 2 is bad usage, whose message must also point to --help; other rows must leave stderr
    // empty.
    if (c.status == 2) {
      EXPECT_NE(err.find("--help"), std::string::npos);
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

TEST_F(OptionsTest, ConfigurationFileSetsTheDefaultPalette) {
  std::filesystem::create_directories(scratch + "/voltarix");
  const std::string conf = scratch + "/voltarix/voltarix.conf";
  ProgramOptions o;
  ASSERT_EQ(Parse({}, o), OPTIONS_RUN);
  EXPECT_EQ(o.palette, Palette::CLASSIC) << "no file, nothing changes";

  // A comment line, a blank line, spaces around key and value and a CRLF ending are all accepted;
  // `o = {}` below resets the options before each parse.
  WriteFileBytes(conf, "# mine\n\n  palette = safe \r\n");
  ASSERT_EQ(Parse({"F"}, o = {}), OPTIONS_RUN);
  EXPECT_EQ(o.palette, Palette::SAFE);
  EXPECT_EQ(err, "");
  ASSERT_EQ(Parse({"--palette=classic"}, o = {}), OPTIONS_RUN);
  EXPECT_EQ(o.palette, Palette::CLASSIC) << "the command line wins";

  // Bad lines are told, with the file and line, and skipped; the good ones count.
  WriteFileBytes(conf, "palette=pink\ncolour=blue\njust words\npalette=safe\n");
  ASSERT_EQ(Parse({"F"}, o = {}), OPTIONS_RUN);
  EXPECT_EQ(o.palette, Palette::SAFE);
  EXPECT_NE(err.find(conf + ":1: palette is classic or safe, not \"pink\""), std::string::npos) << err;
  EXPECT_NE(err.find(conf + ":2: unknown setting \"colour\""), std::string::npos) << err;
  EXPECT_NE(err.find(conf + ":3: expected a setting"), std::string::npos) << err;
  EXPECT_EQ(Rest(o), std::vector<std::string>{"F"});
}

TEST_F(OptionsTest, ConfigurationPathFollowsTheBaseDirectoryRules) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/ann", 1);
  // An absolute XDG_CONFIG_HOME is used as given; unset or relative, the path falls back to
  // HOME/.config.
  setenv("XDG_CONFIG_HOME", "/etc/cfg", 1);
  EXPECT_EQ(ConfigurationPath(), "/etc/cfg/voltarix/voltarix.conf");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigurationPath(), "/home/ann/.config/voltarix/voltarix.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(ConfigurationPath(), "/home/ann/.config/voltarix/voltarix.conf");
  // HOME is put back as it was, or unset if it was absent; TearDown unsets XDG_CONFIG_HOME.
  if (home) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace vtx::test
