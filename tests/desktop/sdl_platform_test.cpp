// The desktop platform on SDL's dummy display and disk sound driver: real SDL
// events in, real frames and samples out, no X server or sound card needed.
#include "platform/sdl_platform.h"
#include "platform/cp437.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/png_writer.h"
#include "platform/services.h"

namespace vtx {
namespace {

// ---- Characters and keys --------------------------------------------------

TEST(Cp437, TypedTextBecomesCodePage437) {
  struct Case { const char* utf8; std::string want; } cases[] = {
      {"aZ~ 9", "aZ~ 9"},
      {"\xC3\xA9", "\x82"},                  // é
      {"\xC3\xBC\xC3\xA4\xC3\xB6", "\x81\x84\x94"},  // ü ä ö
      {"\xC3\x9F", "\xE1"},                  // ß
      {"\xC2\xA3", "\x9C"},                  // £
      {"\xC3\x87\xC3\x85", "\x80\x8F"},      // Ç Å
      {"\xCE\xB1\xCF\x80", "\xE0\xE3"},      // α π
      {"\xE2\x96\x91\xE2\x95\xAC", "\xB0\xCE"},  // ░ ╬
      {"\xC2\xB0\xC2\xB1", "\xF8\xF1"},      // ° ±
      {"\xC2\xA0", "\xFF"},                  // no-break space
      {"\xE2\x82\xAC", ""},                  // € has no code
      {"\xF0\x9F\x98\x80", ""},              // an emoji has none either
      {"a\xE2\x82\xAC" "b", "ab"},           // the others around it stay
      {"\x7F\x01\t", ""},                    // control characters come from keys only
      {"\xC3", ""},                          // cut off
      {"\xC3(x", "(x"},                      // a broken sequence loses its lead byte only
      {"\x80" "a", "a"},                     // a stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.want) << c.utf8;
}

TEST(Cp437, EveryHighCodeHasItsOwnCharacter) {
  // Round trip through the table: each of 128..255 is reached by exactly one
  // table character, so no two codes share a character.
  std::vector<int> seen(256, 0);
  for (char32_t c = 0x80; c < 0x2600; ++c)
    if (int code = Cp437FromUnicode(c); code >= 128) ++seen[code];
  for (int code = 128; code < 256; ++code) EXPECT_GE(seen[code], 1) << code;
  EXPECT_EQ(Cp437FromUnicode(U'\u00E9'), 130);
  EXPECT_EQ(Cp437FromUnicode(U'A'), 65);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), 0);
}

TEST(KeyTranslation, KeysWithoutCharactersAndControlCombinations) {
  struct Case {
    const char* name;
    int scancode, keycode;
    unsigned mod;
    int code;
    bool dropText;
  } cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13, true},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 13, true},
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27, true},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8, true},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9, true},
      {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, -15, true},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, -59, true},
      {"F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, -60, true},
      {"F3", SDL_SCANCODE_F3, SDLK_F3, KMOD_NONE, -61, true},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, -68, true},
      {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, -84, true},
      {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, -94, true},
      {"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, -104, true},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, -133, true},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, -72, true},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, -75, true},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, -77, true},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, -80, true},
      {"Shift+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LSHIFT, -80, true},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, -82, true},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, -83, true},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, -71, true},
      {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, -79, true},
      {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, -73, true},
      {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, -81, true},
      {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, -72, true},
      {"keypad period, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, -83, true},
      {"keypad 8, Num Lock on: its text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0, false},
      {"keypad plus: its text", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, 0, false},
      {"Ctrl+C", SDL_SCANCODE_C, 'c', KMOD_LCTRL, 3, true},
      {"Ctrl+V", SDL_SCANCODE_V, 'v', KMOD_RCTRL, 22, true},
      {"Ctrl+X", SDL_SCANCODE_X, 'x', KMOD_LCTRL, 24, true},
      {"Ctrl+Shift+A", SDL_SCANCODE_A, 'a', KMOD_LCTRL | KMOD_LSHIFT, 1, true},
      {"Ctrl+Z on a layout with another letter there", SDL_SCANCODE_Y, 'z', KMOD_LCTRL, 26, true},
      {"Ctrl+Y", SDL_SCANCODE_Y, 'y', KMOD_RCTRL, 25, true},
      {"Ctrl+Shift+Z is Ctrl+Y", SDL_SCANCODE_Z, 'z', KMOD_LCTRL | KMOD_RSHIFT, 25, true},
      {"Ctrl+S", SDL_SCANCODE_S, 's', KMOD_LCTRL, 19, true},
      {"Ctrl+letter of a non-Latin layout", SDL_SCANCODE_C, 0x441, KMOD_LCTRL, 3, true},
      {"Ctrl+1", SDL_SCANCODE_1, '1', KMOD_LCTRL, -2, true},
      {"Alt+X", SDL_SCANCODE_X, 'x', KMOD_LALT, -45, true},
      {"Alt+1", SDL_SCANCODE_1, '1', KMOD_LALT, -120, true},
      {"AltGr+Q types its character", SDL_SCANCODE_Q, 'q', KMOD_RALT, 0, false},
      {"Ctrl+Alt+E types its character", SDL_SCANCODE_E, 'e', KMOD_LCTRL | KMOD_LALT, 0, false},
      {"a: its text", SDL_SCANCODE_A, 'a', KMOD_NONE, 0, false},
      {"Shift+a: its text", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, 0, false},
      {"space: its text", SDL_SCANCODE_SPACE, ' ', KMOD_NONE, 0, false},
      {"an accented key: its text", SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_NONE, 0, false},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0, false},
      {"Ctrl alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 0, false},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 0, false},
      {"Print Screen beeps", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, -255, true},
      {"a media key beeps", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, KMOD_NONE, -255, true},
  };
  for (const auto& c : cases) {
    KeyPress p = TranslateKeyDown(c.scancode, c.keycode, c.mod);
    EXPECT_EQ(p.code, c.code) << c.name;
    EXPECT_EQ(p.dropText, c.dropText) << c.name;
  }
}

// ---- The platform with SDL's dummy display -------------------------------

class SdlPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/voltarix-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    tracePath = dir + "/trace.txt";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir + "/sound.raw").c_str(), 1);
    setenv("VOLTARIX_TRACE", tracePath.c_str(), 1);
    unsetenv("VOLTARIX_PRESENT");
    page.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    view.shownPage = page.data();
    view.colours[0] = 0x000000;
    view.colours[1] = 0x00C000;
    view.colours[2] = 0xD00000;
    view.colours[3] = 0xF0F0F0;
  }
  void TearDown() override {
    platform.reset();
    unsetenv("VOLTARIX_TRACE");
    unsetenv("VOLTARIX_PRESENT");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // wholeScale 0: the size the program chooses by itself (on the dummy
  // display's 1024x768, the fractional scale 1.6).
  SdlPlatform& Open(int wholeScale = 1) {
    platform = std::make_unique<SdlPlatform>();
    platform->SetWindowOptions(wholeScale, false);
    platform->SetDisplayMode(18);
    platform->AttachView(&view);
    window = platform->Window();
    return *platform;
  }
  // What the window shows, w x h 0xRRGGBB. On the dummy display the renderer
  // is SDL's software one, which draws into the window surface too, so this
  // reads the whole window, borders included, whichever way it presents.
  std::vector<uint32_t> WindowPicture(int& w, int& h) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) {
      ADD_FAILURE() << "no window surface: " << SDL_GetError();
      return {};
    }
    w = s->w;
    h = s->h;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
    EXPECT_EQ(SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888,
                                rgb.data(), w * 4),
              0);
    for (uint32_t& c : rgb) c &= 0xFFFFFF;
    return rgb;
  }
  // What a w x h window must show: the composed frame where the platform
  // says it lies, black around it. At a whole scale each picture pixel is a
  // square of window pixels; at any other, the picture enlarged by the
  // next whole scale and sampled linearly at each window pixel's centre.
  std::vector<uint32_t> Expected(int w, int h, int px, int py) {
    std::vector<uint32_t> frame(640 * 480), out(static_cast<size_t>(w) * h, 0);
    ComposeFrame(view, px, py, frame.data());
    const PictureFit fit = platform->Picture();
    if (fit.w % 640 != 0 || fit.h % 480 != 0 || fit.w / 640 != fit.h / 480) {
      const int k = WholeScaleAtOrAbove(fit);
      // Along one axis: the two picture pixels and the second one's weight.
      auto taps = [k](int o, int size, int count, int& a, int& b, double& f) {
        const int enlarged = k * count;
        double u = std::clamp((o + 0.5) * enlarged / size - 0.5, 0.0, enlarged - 1.0);
        const int i0 = static_cast<int>(std::floor(u));
        f = u - i0;
        a = i0 / k;
        b = std::min(i0 + 1, enlarged - 1) / k;
      };
      for (int oy = 0; oy < fit.h; ++oy) {
        int ya, yb, xa, xb;
        double fy, fx;
        taps(oy, fit.h, 480, ya, yb, fy);
        for (int ox = 0; ox < fit.w; ++ox) {
          taps(ox, fit.w, 640, xa, xb, fx);
          uint32_t c = 0;
          for (int shift : {0, 8, 16}) {
            auto at = [&](int x, int y) { return static_cast<double>((frame[y * 640 + x] >> shift) & 0xFF); };
            const double v = (at(xa, ya) * (1 - fx) + at(xb, ya) * fx) * (1 - fy) +
                             (at(xa, yb) * (1 - fx) + at(xb, yb) * fx) * fy;
            c |= static_cast<uint32_t>(std::lround(v)) << shift;
          }
          out[static_cast<size_t>(fit.y + oy) * w + fit.x + ox] = c;
        }
      }
      return out;
    }
    const int scale = WholeScaleOf(fit);
    for (int wy = 0; wy < h; ++wy)
      for (int wx = 0; wx < w; ++wx) {
        int sx = wx - fit.x, sy = wy - fit.y;
        if (sx < 0 || sy < 0 || sx >= 640 * scale || sy >= 480 * scale) continue;
        out[static_cast<size_t>(wy) * w + wx] = frame[(sy / scale) * 640 + sx / scale];
      }
    return out;
  }
  // Whether a window pixel shows the colour expected. A linear reduction
  // may round each channel either way: the platform's own by a level, SDL's
  // software renderer (which the renderer path gets here) by a few more,
  // most at the picture's last column and row.
  bool Near(uint32_t a, uint32_t b) const {
    const PictureFit fit = platform->Picture();
    const bool whole = fit.w % 640 == 0 && fit.h % 480 == 0;
    const int tolerance = whole ? 0 : platform->Path() == PresentPath::Surface ? 1 : 8;
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
        return false;
    return true;
  }
  // The window shows the composed frame with the pointer at (px, py).
  void ExpectWindowShows(int px, int py, const char* when) {
    int w = 0, h = 0;
    std::vector<uint32_t> got = WindowPicture(w, h);
    ASSERT_FALSE(got.empty()) << when;
    std::vector<uint32_t> want = Expected(w, h, px, py);
    int wrong = 0, firstWrong = -1;
    for (size_t i = 0; i < got.size(); ++i)
      if (!Near(got[i], want[i])) {
        if (firstWrong < 0) firstWrong = static_cast<int>(i);
        ++wrong;
      }
    EXPECT_EQ(wrong, 0) << when << ": " << w << "x" << h << ", first wrong at (" << firstWrong % w << ","
                        << firstWrong / w << ")" << std::hex << " " << (firstWrong >= 0 ? got[firstWrong] : 0)
                        << " for " << (firstWrong >= 0 ? want[firstWrong] : 0);
  }
  // A picture with something in every part: a green row, a red column, a
  // white corner, and an 8x8 block pointer (the screen mask clears it, the
  // cursor mask inverts it).
  void DrawTestPicture() {
    for (int x = 0; x < 640; ++x) page[10 * 640 + x] = 1;
    for (int y = 0; y < 480; ++y) page[y * 640 + 300] = 2;
    page[479 * 640 + 639] = 3;
    page[0] = 3;
    for (int r = 0; r < 16; ++r) {
      view.cursorMasks[r] = r < 8 ? 0x00FF : 0xFFFF;
      view.cursorMasks[16 + r] = r < 8 ? 0xFF00 : 0;
    }
    view.pointerVisible = true;
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushKey(int scancode, int keycode, unsigned mod = KMOD_NONE, const char* text = nullptr) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = static_cast<Uint16>(mod);
    Push(e);
    if (text) PushText(text);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    Push(e);
  }
  void PushKeyDown(int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    Push(e);
  }
  void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window);
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    Push(e);
  }
  void PushButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = platform->PointerX();
    e.button.y = platform->PointerY();
    Push(e);
  }
  // A movement in window pixels, as the display reports it.
  void PushMotion(int wx, int wy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = wx;
    e.motion.y = wy;
    Push(e);
  }
  std::vector<int> TakeAllKeys() {
    platform->WaitRetrace();  // takes in the events that have arrived
    std::vector<int> keys;
    for (int k = platform->TakeKey(); k != 0; k = platform->TakeKey()) keys.push_back(k);
    return keys;
  }
  std::vector<std::string> TraceLines() {
    std::ifstream in(tracePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int FrameLines() {
    int n = 0;
    for (const auto& l : TraceLines()) n += l.rfind("frame ", 0) == 0;
    return n;
  }

  std::string dir, tracePath;
  std::vector<uint8_t> page;
  ScreenView view;
  std::unique_ptr<SdlPlatform> platform;
  SDL_Window* window = nullptr;
};

// The tests of what the window shows run once for each way of presenting.
class SdlPresentTest : public SdlPlatformTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SdlPlatformTest::SetUp();
    setenv("VOLTARIX_PRESENT", GetParam(), 1);
  }
  bool OnSurface() const { return std::string(GetParam()) == "surface"; }
  SdlPlatform& Open(int wholeScale = 1) {
    SdlPlatform& p = SdlPlatformTest::Open(wholeScale);
    EXPECT_EQ(p.Path(), OnSurface() ? PresentPath::Surface : PresentPath::Renderer);
    return p;
  }
};
INSTANTIATE_TEST_SUITE_P(BothWays, SdlPresentTest, ::testing::Values("renderer", "surface"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PresentChoice, OnlyARendererOnAGraphicsProcessorIsWorthIt) {
  const unsigned gpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  struct Case { const char* name; unsigned flags; const char* gl; bool uses; } cases[] = {
      {"opengl", gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"opengles2", gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"opengl", gpu, "softpipe", false},
      {"opengl", gpu, "Software Rasterizer", false},
      {"opengl", gpu, "SWR (LLVM 12.0.0, 256 bits)", false},
      {"opengl", gpu, "zink (lavapipe)", false},
      {"opengles2", gpu, "Google SwiftShader", false},
      {"opengl", gpu, "GDI Generic", false},
      {"opengl", gpu, "Apple Software Renderer", false},
      {"software", SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE, "", false},
      {"opengl", SDL_RENDERER_TARGETTEXTURE, "", false},  // not accelerated, whatever it is
      {"opengl", gpu, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
      {"opengl", gpu, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
      {"opengl", gpu, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true},
      {"opengles2", gpu, "Mali-G52", true},
      {"opengl", gpu, "virgl", true},
      {"opengl", gpu, "", true},  // no GL string to be had: the flags decide
      {"direct3d11", gpu, "", true},
      {"metal", gpu, "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(RendererUsesGpu(c.name, c.flags, c.gl), c.uses) << c.name << " " << c.gl;
}

TEST_F(SdlPlatformTest, WithoutAGraphicsProcessorThePictureGoesThroughTheWindowSurface) {
  // The dummy display has no OpenGL: only SDL's software renderer exists.
  struct Case { const char* env; PresentPath path; bool message; } cases[] = {
      {nullptr, PresentPath::Surface, false},
      {"surface", PresentPath::Surface, false},
      {"renderer", PresentPath::Renderer, false},
      {"gpu", PresentPath::Surface, true},  // not a choice: said, then chosen as without it
  };
  for (const auto& c : cases) {
    if (c.env)
      setenv("VOLTARIX_PRESENT", c.env, 1);
    else
      unsetenv("VOLTARIX_PRESENT");
    testing::internal::CaptureStderr();
    SdlPlatform& p = Open();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.Path(), c.path) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(p.Renderer() != nullptr, c.path == PresentPath::Renderer) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(err.find("VOLTARIX_PRESENT") != std::string::npos, c.message) << err;
    ASSERT_FALSE(TraceLines().empty());
    EXPECT_EQ(TraceLines().front(), c.path == PresentPath::Surface ? "present surface" : "present renderer");
    view.version = 1;
    p.WaitRetrace();
    EXPECT_EQ(p.FramesShown(), 1u) << (c.env ? c.env : "(unset)");
    platform.reset();
  }
}

TEST_F(SdlPlatformTest, OpensAWindowTitledVoltarixFillingTheUsableScreen) {
  SdlPlatform& p = Open(0);
  ASSERT_TRUE(p.WindowOpen());
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Voltarix");
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  // The dummy display's 1024x768, all of it: scale 1.6.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  const PictureFit fit = p.Picture();
  EXPECT_EQ(fit.x, 0);
  EXPECT_EQ(fit.y, 0);
  EXPECT_EQ(fit.w, 1024);
  EXPECT_EQ(fit.h, 768);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(p.PointerPresent());
  p.SetDisplayMode(3);
  EXPECT_FALSE(p.WindowOpen());
}

TEST_F(SdlPlatformTest, WindowOptionsSetTheWholeScaleAndFullScreen) {
  for (bool full : {false, true}) {
    platform = std::make_unique<SdlPlatform>();
    platform->SetWindowOptions(2, full);
    ::testing::internal::CaptureStderr();
    platform->SetDisplayMode(18);
    const std::string told = ::testing::internal::GetCapturedStderr();
    window = platform->Window();
    EXPECT_EQ(platform->FullScreen(), full);
    // Scale 2 does not fit the 1024x768 dummy display: the window gets the
    // largest whole scale that does, 1, centred, and says so once.
    EXPECT_EQ(told, "voltarix: --scale=2 does not fit the screen; the window opens at scale 1\n");
    const PictureFit fit = platform->Picture();
    EXPECT_EQ(fit.w, 640);
    EXPECT_EQ(fit.x, full ? 192 : 0);
    if (!full) {
      int w, h, x, y;
      SDL_GetWindowSize(window, &w, &h);
      SDL_GetWindowPosition(window, &x, &y);
      EXPECT_EQ(w, 640);
      EXPECT_EQ(h, 480);
      EXPECT_EQ(x, 192);
      EXPECT_EQ(y, 144);
    }
    platform.reset();
  }
  // A scale that fits is taken without a word.
  ::testing::internal::CaptureStderr();
  Open(1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
}

TEST_F(SdlPlatformTest, EachKeyArrivesOnceWhetherItTypesTextOrNot) {
  Open();
  PushKey(SDL_SCANCODE_A, 'a', KMOD_NONE, "a");
  PushKey(SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A");
  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "\r");
  PushKey(SDL_SCANCODE_C, 'c', KMOD_LCTRL, "c");  // text SDL might send with Ctrl is not the key
  PushKey(SDL_SCANCODE_X, 'x', KMOD_LALT, "x");
  PushKey(SDL_SCANCODE_F1, SDLK_F1);
  PushKey(SDL_SCANCODE_DELETE, SDLK_DELETE);
  PushKey(SDL_SCANCODE_SEMICOLON, 0xE9, KMOD_NONE, "\xC3\xA9");  // é on its own key
  PushText("\xC3\xBC\xE2\x82\xAC\xC3\x9F");  // ü€ß from an input method
  PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
  EXPECT_EQ(TakeAllKeys(), (std::vector<int>{97, 65, 13, 3, -45, -59, -83, 130, 129, 225}));
  // Every key taken is in the trace.
  std::vector<std::string> keyLines;
  for (const auto& l : TraceLines())
    if (l.rfind("key ", 0) == 0) keyLines.push_back(l);
  ASSERT_EQ(keyLines.size(), 10u);
  EXPECT_EQ(keyLines[0], "key 97");
  EXPECT_EQ(keyLines[4], "key -45");
}

TEST_F(SdlPlatformTest, AltEnterSwitchesFullScreenAndNeverReachesTheProgram) {
  SdlPlatform& p = Open();
  ASSERT_FALSE(p.FullScreen());
  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, "\r");
  EXPECT_TRUE(TakeAllKeys().empty());
  EXPECT_TRUE(p.FullScreen());
  PushKey(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_TRUE(TakeAllKeys().empty());
  EXPECT_FALSE(p.FullScreen());
  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN);  // plain Enter still is a key
  EXPECT_EQ(TakeAllKeys(), std::vector<int>{13});
}

TEST_F(SdlPlatformTest, ClosingTheWindowTypesEsc) {
  Open();
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_EQ(TakeAllKeys(), std::vector<int>{27});
}

TEST_F(SdlPlatformTest, ButtonsAndShiftKeysAreHeldAlike) {
  SdlPlatform& p = Open();
  struct Step { int kind, code; bool down, want; } steps[] = {
      {0, SDL_BUTTON_LEFT, true, true},   {0, SDL_BUTTON_LEFT, false, false},
      {0, SDL_BUTTON_RIGHT, true, true},  {0, SDL_BUTTON_RIGHT, false, false},
      {0, SDL_BUTTON_MIDDLE, true, false},  // a third button means nothing
      {0, SDL_BUTTON_MIDDLE, false, false},
      {1, SDL_SCANCODE_LSHIFT, true, true}, {1, SDL_SCANCODE_RSHIFT, true, true},
      {1, SDL_SCANCODE_LSHIFT, false, true},  // the right one is still down
      {1, SDL_SCANCODE_RSHIFT, false, false},
  };
  for (const auto& s : steps) {
    if (s.kind == 0)
      PushButton(s.code, s.down);
    else
      PushKeyDown(s.code, s.down);
    p.Poll();
    p.WaitRetrace();  // a press is reported at least until the next retrace
    p.WaitRetrace();
    EXPECT_EQ(p.ButtonsHeld(), s.want) << s.kind << " " << s.code << " " << s.down;
  }
  EXPECT_TRUE(TakeAllKeys().empty());  // Shift alone is no key
}

TEST_F(SdlPlatformTest, APressReleasedBeforeTheNextLookIsStillSeen) {
  SdlPlatform& p = Open();
  EXPECT_FALSE(p.ButtonsHeld());
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_LEFT, false);
  p.WaitRetrace();
  EXPECT_TRUE(p.ButtonsHeld());
  EXPECT_TRUE(p.ButtonsHeld());  // every look until the next retrace
  p.WaitRetrace();
  EXPECT_FALSE(p.ButtonsHeld());
  // The same with Shift.
  PushKeyDown(SDL_SCANCODE_RSHIFT, true);
  PushKeyDown(SDL_SCANCODE_RSHIFT, false);
  p.WaitRetrace();
  EXPECT_TRUE(p.ButtonsHeld());
  p.WaitRetrace();
  EXPECT_FALSE(p.ButtonsHeld());
  std::vector<std::string> lines;
  for (const auto& l : TraceLines())
    if (l.rfind("buttons ", 0) == 0) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"buttons 1", "buttons 0", "buttons 1", "buttons 0"}));
}

TEST_F(SdlPlatformTest, OnePassBetweenRetracesSeesOneInputAndABusyLoopSeesItAll) {
  SdlPlatform& p = Open();
  p.WaitRetrace();
  // Input that arrives during a main-loop pass (a few looks, then a retrace)
  // waits for the retrace, so the looks of the pass agree.
  PushButton(SDL_BUTTON_LEFT, true);
  PushMotion(30, 40);
  for (int i = 0; i < 5; ++i) {
    p.Poll();
    EXPECT_FALSE(p.ButtonsHeld());
    EXPECT_EQ(p.PointerX(), 0);
  }
  p.WaitRetrace();
  EXPECT_TRUE(p.ButtonsHeld());
  EXPECT_EQ(p.PointerX(), 30);
  // A loop that polls without waiting for a retrace still gets every event.
  PushKey(SDL_SCANCODE_F1, SDLK_F1);
  int key = 0;
  for (int i = 0; i < 100 && key == 0; ++i) {
    p.Poll();
    key = p.TakeKey();
  }
  EXPECT_EQ(key, -59);
}

TEST_P(SdlPresentTest, PointerPositionsAreScreenPixelsWhateverTheWindowSize) {
  SdlPlatform& p = Open();
  // Larger than twice the screen: scale 2, centred with 60 and 20 pixels of
  // border.
  SDL_SetWindowSize(window, 1400, 1000);
  p.WaitRetrace();
  PushMotion(60 + 2 * 101 + 1, 20 + 2 * 50);
  p.WaitRetrace();
  EXPECT_EQ(p.PointerX(), 101);
  EXPECT_EQ(p.PointerY(), 50);
  PushMotion(60 + 2 * 639 + 1, 20);  // both window pixels of a screen pixel give it
  p.WaitRetrace();
  EXPECT_EQ(p.PointerX(), 639);
  EXPECT_EQ(p.PointerY(), 0);
  PushMotion(5, 995);  // in the border: held at the screen's edge
  p.WaitRetrace();
  EXPECT_EQ(p.PointerX(), 0);
  EXPECT_EQ(p.PointerY(), 479);
  PushMotion(1399, 21);
  p.WaitRetrace();
  EXPECT_EQ(p.PointerX(), 639);
  EXPECT_EQ(p.PointerY(), 0);
  // (Where a warp puts the real pointer needs a display that lets it into
  // the window: the end-to-end test under Xvfb checks that.)
  p.WarpPointer(320, 240);
  EXPECT_EQ(p.PointerX(), 320);
  EXPECT_EQ(p.PointerY(), 240);
  std::vector<std::string> lines;
  for (const auto& l : TraceLines())
    if (l.rfind("pointer ", 0) == 0) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"pointer 101 50", "pointer 639 0", "pointer 0 479", "pointer 639 0",
                                             "pointer 320 240"}));
}

TEST_P(SdlPresentTest, ShowsTheComposedFrameAndOnlyWhenSomethingChanged) {
  SdlPlatform& p = Open();
  ASSERT_EQ(p.Picture().w, 640);
  DrawTestPicture();
  view.version = 1;
  PushMotion(200, 100);
  p.Poll();
  p.WaitRetrace();
  ASSERT_EQ(p.FramesShown(), 1u);
  ExpectWindowShows(200, 100, "first frame");
  EXPECT_EQ(p.PixelsRenewed(), 640 * 480);
  int w, h;
  std::vector<uint32_t> got = WindowPicture(w, h);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(got[10 * 640 + 5], 0x00C000u);
  EXPECT_EQ(got[200 * 640 + 300], 0xD00000u);
  EXPECT_EQ(got[100 * 640 + 200], 0xF0F0F0u);  // inverted under the pointer

  // Nothing changed: nothing is shown, however often it is asked.
  for (int i = 0; i < 5; ++i) {
    p.Poll();
    p.WaitRetrace();
  }
  EXPECT_EQ(p.FramesShown(), 1u);
  // A moved pointer and a new version each show one new frame; only what
  // changed is sent again: the rows of the two pointer squares (the surface
  // sends just their columns too).
  PushMotion(210, 100);
  p.Poll();
  p.WaitRetrace();
  EXPECT_EQ(p.FramesShown(), 2u);
  ExpectWindowShows(210, 100, "pointer moved");
  EXPECT_EQ(p.PixelsRenewed(), OnSurface() ? 8 * 18 : 8 * 640);
  view.version = 2;  // nothing visible differs: a frame, but nothing to send
  p.WaitRetrace();
  p.WaitRetrace();
  EXPECT_EQ(p.FramesShown(), 3u);
  EXPECT_EQ(p.PixelsRenewed(), 0);
  // Changes far apart: one near the top, two in adjacent rows near the bottom.
  page[3 * 640 + 7] = 2;
  page[470 * 640 + 20] = 1;
  page[471 * 640 + 600] = 3;
  view.version = 3;
  p.WaitRetrace();
  p.WaitRetrace();
  EXPECT_EQ(p.FramesShown(), 4u);
  ExpectWindowShows(210, 100, "distant changes");
  EXPECT_EQ(p.PixelsRenewed(), OnSurface() ? 1 + 2 * (601 - 20) : 640 * (472 - 3));
  // A hidden pointer's movement changes nothing visible.
  view.pointerVisible = false;
  view.version = 4;
  p.WaitRetrace();
  ExpectWindowShows(-100, -100, "pointer hidden");
  PushMotion(400, 300);
  p.Poll();
  p.WaitRetrace();
  p.WaitRetrace();
  EXPECT_EQ(p.FramesShown(), 5u);
  EXPECT_EQ(FrameLines(), 5);
  EXPECT_EQ(TraceLines().back(), "pointer 400 300");
}

TEST_P(SdlPresentTest, ScaledCentredOnBlackAfterEveryResizeAndFullScreen) {
  SdlPlatform& p = Open();
  DrawTestPicture();
  view.version = 1;
  PushMotion(50, 60);
  p.WaitRetrace();
  ExpectWindowShows(50, 60, "opened");
  int px = 50, py = 60;  // where the pointer is in screen pixels
  struct Step { const char* what; int w, h; } steps[] = {
      {"scale 2 with borders", 1400, 1000},
      {"scale 1 with borders", 1000, 700},
      {"exactly scale 2", 1280, 960},
      {"scale 3 with borders", 2000, 1500},
      {"back to the first size", 640, 480},
  };
  for (const auto& s : steps) {
    SDL_SetWindowSize(window, s.w, s.h);
    p.WaitRetrace();
    p.WaitRetrace();
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, s.w) << s.what;
    ExpectWindowShows(px, py, s.what);
    // A change after the resize lands in the new place, and on its own.
    page[(py + 30) * 640 + px + 30] ^= 1;
    ++view.version;
    p.WaitRetrace();
    p.WaitRetrace();
    ExpectWindowShows(px, py, s.what);
    EXPECT_EQ(p.PixelsRenewed(), OnSurface() ? 1 : 640) << s.what;
    // So does the pointer, mapped through the new size.
    const PictureFit fit = FitWholeScale(w, h);
    px += 7;
    PushMotion(fit.x + px * WholeScaleOf(fit), fit.y + py * WholeScaleOf(fit));
    p.WaitRetrace();
    p.WaitRetrace();
    ASSERT_EQ(p.PointerX(), px) << s.what;
    ExpectWindowShows(px, py, s.what);
  }
  // Full screen (Alt+Enter) is the dummy display's 1024x768, and back.
  for (bool full : {true, false}) {
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    p.WaitRetrace();
    p.WaitRetrace();
    ASSERT_EQ(p.FullScreen(), full);
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    if (full) {
      EXPECT_EQ(w, 1024);
    }
    ExpectWindowShows(px, py, full ? "full screen" : "left full screen");
  }
}

// Full screen on the 4:3 dummy display leaves no margin: the cues show over
// the right end of the top bar in what the window shows, for a few seconds
// after they change, and never in the program's own picture. A window has
// its title for them and shows none.
TEST_P(SdlPresentTest, InFullScreenTheCuesShowForAMomentOverTheTopBar) {
  SdlPlatform& p = Open(0);
  DrawTestPicture();
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < ScreenView::GLYPH_ROWS; ++r) view.glyphRows[c][r] = c == ' ' ? 0 : 0x3F;
  view.noticeLeft = 384;
  view.noticeRight = 625;
  view.version = 1;
  const std::vector<uint8_t> picture = page;
  PushMotion(321, 161);  // the pointer at (200, 100) of the picture
  p.ShowCues("LAB.VTX*", "");
  p.WaitRetrace();
  p.WaitRetrace();
  ASSERT_EQ(p.PointerX(), 200);
  ExpectWindowShows(200, 100, "windowed: the title tells");

  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  p.WaitRetrace();
  p.WaitRetrace();
  ASSERT_TRUE(p.FullScreen());
  p.ShowCues("LAB.VTX*", "nothing selected");
  p.WaitRetrace();
  p.WaitRetrace();
  int w = 0, h = 0;
  const std::vector<uint32_t> got = WindowPicture(w, h);
  const std::vector<uint32_t> plain = Expected(w, h, 200, 100);
  ASSERT_EQ(got.size(), plain.size());
  const PictureFit fit = p.Picture();  // 1024x768: scale 1.6
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (Near(got[y * w + x], plain[y * w + x])) continue;
      ++differ;
      // Over the top bar's fields only (a pixel more for the linear reduction).
      ASSERT_LT(y, fit.y + 12 * fit.h / 480 + 1) << x << "," << y;
      ASSERT_GE(x, fit.x + 384 * fit.w / 640 - 1) << x << "," << y;
      ASSERT_LT(x, fit.x + 625 * fit.w / 640 + 1) << x << "," << y;
    }
  EXPECT_GT(differ, 1000);
  EXPECT_EQ(page, picture) << "the program's picture is not drawn on";

  // Its moment over, the window shows the picture alone again, and a
  // program asleep until input is woken for that.
  EXPECT_LE(p.WaitRetracesUnlessInput(3 * SdlPlatform::CUE_RETRACES), SdlPlatform::CUE_RETRACES);
  ExpectWindowShows(200, 100, "after the cue's moment");
}

// The size the program chooses by itself on the 1024x768 dummy display is
// scale 1.6: the picture enlarged twice, then reduced linearly, and only what
// a change reaches is sent again; positions map back through the same fit.
TEST_P(SdlPresentTest, AFractionalScaleIsEnlargedWholeThenReducedLinearly) {
  SdlPlatform& p = Open(0);
  ASSERT_EQ(p.Picture().w, 1024);
  DrawTestPicture();
  view.version = 1;
  PushMotion(321, 161);  // centres at 321.5 / 1.6 = 200.9 and 161.5 / 1.6 = 100.9
  p.WaitRetrace();
  p.WaitRetrace();
  EXPECT_EQ(p.PointerX(), 200);
  EXPECT_EQ(p.PointerY(), 100);
  ExpectWindowShows(200, 100, "scale 1.6");
  // Window row o samples the enlarged picture at 1.25 o + 0.125: row 16
  // between enlarged rows 20 and 21, both picture row 10 (green) whole;
  // row 15 between 18 and 19 (row 9), none of it; row 17 a blend.
  int w, h;
  std::vector<uint32_t> got = WindowPicture(w, h);
  ASSERT_EQ(w, 1024);
  EXPECT_EQ(got[16 * 1024 + 500], view.colours[1]);
  EXPECT_EQ(got[15 * 1024 + 500], view.colours[0]);
  EXPECT_NE(got[17 * 1024 + 500], view.colours[0]);
  EXPECT_NE(got[17 * 1024 + 500], view.colours[1]);
  page[130 * 640 + 230] ^= 1;
  ++view.version;
  p.WaitRetrace();
  p.WaitRetrace();
  ExpectWindowShows(200, 100, "a change at scale 1.6");
  EXPECT_EQ(p.PixelsRenewed(), OnSurface() ? 1 : 640);
  struct Step { const char* what; int w, h, wx, wy, px, py; } steps[] = {
      {"1000x700: scale 1.46 from x 33", 1000, 700, 33 + 0, 699, 0, 479},
      {"1000x700, in the border", 1000, 700, 10, 350, 0, 240},
      {"1280x960: scale 2 exactly", 1280, 960, 2 * 77 + 1, 2 * 66, 77, 66},
      {"1400x1400: scale 2.19 from y 175", 1400, 1400, 1399, 175, 639, 0},
  };
  for (const auto& s : steps) {
    SDL_SetWindowSize(window, s.w, s.h);
    p.WaitRetrace();
    PushMotion(s.wx, s.wy);
    p.WaitRetrace();
    p.WaitRetrace();
    EXPECT_EQ(p.PointerX(), s.px) << s.what;
    EXPECT_EQ(p.PointerY(), s.py) << s.what;
    ExpectWindowShows(s.px, s.py, s.what);
  }
}

TEST(Reduction, TapsFollowTheEnlargedPicture) {
  std::vector<ReductionTap> taps;
  BuildReductionTaps(1280, 640, 2, taps);  // a whole scale: plain pixels
  for (int o = 0; o < 1280; ++o) {
    ASSERT_EQ(taps[o].a, o / 2);
    ASSERT_EQ(taps[o].weight, 0);
  }
  BuildReductionTaps(1024, 640, 2, taps);  // 1.6: centres at 1.25 o + 0.125 enlarged pixels
  EXPECT_EQ(taps[0].a, 0);
  EXPECT_EQ(taps[0].weight, 0);   // 0.125 .. 1.125: both in pixel 0
  EXPECT_EQ(taps[2].a, 1);        // 2.625: enlarged 2 and 3, pixel 1
  EXPECT_EQ(taps[2].weight, 0);
  EXPECT_EQ(taps[4].a, 2);        // 5.125: enlarged 5 (pixel 2) and 6 (pixel 3), 1/8 of it
  EXPECT_EQ(taps[4].b, 3);
  EXPECT_EQ(taps[4].weight, 32);
  EXPECT_EQ(taps[1023].a, 639);
  int last = 0;
  for (const ReductionTap& t : taps) {
    ASSERT_TRUE(t.a == last || t.a == last + 1);
    ASSERT_TRUE(t.b == t.a || (t.b == t.a + 1 && t.weight > 0 && t.weight < 256));
    last = t.a;
  }
  EXPECT_EQ(last, 639);
}

TEST_F(SdlPlatformTest, AtMostOneFrameEachRetrace) {
  SdlPlatform& p = Open();
  view.version = 1;
  p.WaitRetrace();
  uint32_t before = p.FramesShown();
  auto start = std::chrono::steady_clock::now();
  // Changes as fast as they come, for about six retraces.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100)) {
    ++view.version;
    p.Poll();
  }
  uint32_t shown = p.FramesShown() - before;
  EXPECT_GE(shown, 1u);
  EXPECT_LE(shown, 7u);  // 100 ms hold at most 7 retrace starts
}

TEST_F(SdlPlatformTest, RetracesComeSixtyTimesASecondWithoutSpinning) {
  SdlPlatform& p = Open();
  p.WaitRetrace();
  std::clock_t cpu0 = std::clock();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) p.WaitRetrace();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_GE(wall, 29.0 / 60.0);  // each wait reaches the next 1/60 s boundary
  EXPECT_LT(cpu, 0.25 * wall);   // sleeping, not spinning (the sound thread runs too)
  // A loop that polls without waiting does not spin either.
  cpu0 = std::clock();
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) p.Poll();
  wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_GE(wall, 0.15);  // about a millisecond each
  EXPECT_LT(cpu, 0.5 * wall);
}

TEST_F(SdlPlatformTest, AnIdleWaitSleepsThroughRetracesUntilInputComes) {
  SdlPlatform& p = Open();
  p.WaitRetrace();
  std::clock_t cpu0 = std::clock();
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(p.WaitRetracesUnlessInput(30), 30);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_GE(wall, 29.0 / 60.0);
  EXPECT_LT(cpu, 0.25 * wall);
  // An event ends the wait at the next retrace, and is taken in.
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  const int waited = p.WaitRetracesUnlessInput(600);
  closer.join();
  EXPECT_LT(waited, 600);
  EXPECT_EQ(p.TakeKey(), 27);
  // Input that came during the pass before ends it after one retrace.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_EQ(p.WaitRetracesUnlessInput(600), 1);
  EXPECT_EQ(p.TakeKey(), 27);
}

TEST_F(SdlPlatformTest, BeepIsA398HzSquareWaveOf55Milliseconds) {
  SdlPlatform& p = Open();
  EXPECT_FALSE(p.SoundOpen());  // the first frame does not wait for the sound: it opens at the first beep
  auto t0 = std::chrono::steady_clock::now();
  p.Beep();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(p.SoundOpen());
  EXPECT_GE(took, 0.055);
  // The disk driver writes the samples out in real time (silence when there
  // are none): wait until the tone and some silence after it are in the file.
  auto readSamples = [&] {
    std::ifstream in(dir + "/sound.raw", std::ios::binary);
    std::vector<int16_t> all;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) all.push_back(s);
    return all;
  };
  std::vector<int16_t> samples;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    samples = readSamples();
    size_t lastSound = samples.size();
    for (size_t i = samples.size(); i-- > 0;)
      if (samples[i] != 0) {
        lastSound = i;
        break;
      }
    if (lastSound < samples.size() && samples.size() - lastSound > 4096) break;
  }
  platform.reset();
  size_t first = 0, last = 0;
  bool any = false;
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) {
      if (!any) first = i;
      last = i;
      any = true;
    }
  ASSERT_TRUE(any) << samples.size() << " samples, all silent";
  const double rate = 44100;
  double length = (last - first + 1) / rate;
  EXPECT_NEAR(length, 0.055, 0.003);
  int edges = 0;
  for (size_t i = first + 1; i <= last; ++i) edges += (samples[i] > 0) != (samples[i - 1] > 0);
  double hz = edges / 2.0 / length;
  EXPECT_NEAR(hz, 397.7, 20.0);
  int high = 0;
  for (size_t i = first; i <= last; ++i) high += samples[i] > 0;
  EXPECT_NEAR(high / double(last - first + 1), 0.5, 0.05);  // square: half high, half low
  for (size_t i = first; i <= last; ++i) ASSERT_NE(samples[i], 0) << "a gap inside the tone at " << i;
}

TEST_F(SdlPlatformTest, WithoutSoundABeepIsASilentWaitOfTheSameLength) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlPlatform& p = Open();
  EXPECT_TRUE(p.WindowOpen());
  auto t0 = std::chrono::steady_clock::now();
  p.Beep();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(p.SoundOpen());
  EXPECT_GE(took, 0.055);
}

TEST_F(SdlPlatformTest, NoDisplayEndsWithAMessageAndStatusOne) {
  setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  platform = std::make_unique<SdlPlatform>();
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    platform->SetDisplayMode(18);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
  EXPECT_FALSE(platform->WindowOpen());
  platform->SetDisplayMode(3);  // the program's end still closes cleanly
}

}  // namespace
}  // namespace vtx
