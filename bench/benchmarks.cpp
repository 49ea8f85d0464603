// Benchmarks on fixed circuits that the benchmark builds itself, each at 500
// rows. "Literal" variants run the plain evaluation (all passes, every row) so
// the speed-up can be read off one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "io/circuit_file.h"
#include "io/journal.h"
#include "platform/compose.h"
#include "platform/core_platform.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "model/undo.h"
#include "platform/headless.h"
#ifdef VOLTARIX_BENCH_DESKTOP
#include <SDL.h>

#include "platform/sdl_platform.h"
#endif
#include "reference_logic.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"
#include "shell/startup.h"

namespace vtx {
namespace {

HeadlessPlatform* quietMachine = nullptr;

void Fresh() {
  if (!quietMachine) {
    quietMachine = new HeadlessPlatform(Script{}, 1 << 30);
    quietMachine->echoBeeps = false;
    quietMachine->echoConsole = false;
  }
  UsePlatform(quietMachine);
  ResetProgramState();
}

int Add(int type, int a = -1, int b = -1, int x = 0, int y = 0, int16_t state = TRUE_VALUE) {
  int i = circuit.count++;
  circuit.rows[i] = {static_cast<int16_t>(type), static_cast<int16_t>(x), static_cast<int16_t>(y),
                     static_cast<int16_t>(a), static_cast<int16_t>(b), state, FALSE_VALUE};
  return i;
}

void Settle() {
  for (int i = 0; i < MAX_OBJECTS; ++i) circuit.previousState[i] = TRUE_VALUE;
  AnnounceEdit();
  Evaluate();
}

// (a) 500 gates in row order, each fed by the row before; (b) the same chain
// with every gate fed by the row after it.
void BuildChain(bool reverse) {
  Fresh();
  if (!reverse) {
    Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
    for (int i = 1; i < MAX_OBJECTS; ++i) Add(i % 2 ? NOT : AND, i - 1, i - 1);
  } else {
    for (int i = 0; i < MAX_OBJECTS - 1; ++i) Add(i % 2 ? NOT : AND, i + 1, i + 1);
    Add(BUTTON, -1, -1, 0, 0, FALSE_VALUE);
  }
  Settle();
}
int ChainButton(bool reverse) { return reverse ? MAX_OBJECTS - 1 : 0; }

// (c) a ripple counter: one clock, `stages` flip-flops each fed back through a
// NOT and clocked by the stage before, then filler gates up to `rows`.
void BuildRippleCounter(int stages, int rows) {
  Fresh();
  int clock = Add(CLOCK, -1, -1, 0, 0, FALSE_VALUE);
  int previous = clock;
  for (int s = 0; s < stages; ++s) {
    int ff = Add(FLIP_FLOP, -1, previous, 0, 0, FALSE_VALUE);
    int inv = Add(NOT, ff);
    circuit.rows[ff].inputA = static_cast<int16_t>(inv);
    previous = inv;  // clocked through the NOT: the counter counts up
  }
  while (circuit.count < rows) Add(circuit.count % 2 ? AND : OR, circuit.count - 1, clock);
  Settle();
}

// A clock feeding a chain of 499 gates spread over the screen (the circuit
// of tools/measure_cpu_cases.sh and the page's measurement), so every tick
// changes much of the picture.
void BuildSpreadGates() {
  Fresh();
  Add(CLOCK, -1, -1, 20, 20, FALSE_VALUE);
  constexpr int16_t kinds[5] = {NOT, AND, NOR, XOR, NODE};
  for (int i = 1; i < MAX_OBJECTS; ++i) Add(kinds[i % 5], i - 1, 0, 40 + (i % 24) * 24, 40 + (i / 24) * 20);
  Settle();
}

// (d) inverting loops that never settle: rings of three NOTs.
void BuildOscillators() {
  Fresh();
  while (circuit.count + 3 <= MAX_OBJECTS - 2) {
    int base = circuit.count;
    for (int k = 0; k < 3; ++k) Add(NOT, base + (k + 1) % 3);
  }
  Settle();
}

// (e) a full screen: 500 objects of every kind spread over the screen, 1000
// wires, the grid and a selection box.
void BuildFullScreen() {
  Fresh();
  const int types[] = {AND, OR, NAND, NOR, XOR, LATCH, FLIP_FLOP, NAND_DEMORGAN, NOR_DEMORGAN};
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    int x = 8 + (i % 25) * 25, y = 20 + (i / 25) * 23;
    int a = (i * 7 + 3) % MAX_OBJECTS, b = (i * 13 + 5) % MAX_OBJECTS;
    Add(types[i % 9], a, b, x, y, i % 3 ? TRUE_VALUE : FALSE_VALUE);
  }
  drawing.gridOn = TRUE_VALUE;
  circuit.selectionBox = {100, 100, 400, 300};
}

void BM_a_RowOrderChain(benchmark::State& state) {
  BuildChain(false);
  for (auto _ : state) ToggleButton(ChainButton(false));
}
void BM_a_RowOrderChain_Literal(benchmark::State& state) {
  BuildChain(false);
  for (auto _ : state) reference::ToggleButton(ChainButton(false));
}
void BM_b_ReverseOrderChain(benchmark::State& state) {
  BuildChain(true);
  for (auto _ : state) ToggleButton(ChainButton(true));
}
void BM_b_ReverseOrderChain_Literal(benchmark::State& state) {
  BuildChain(true);
  for (auto _ : state) reference::ToggleButton(ChainButton(true));
}
void BM_c_RippleCounter16Tick(benchmark::State& state) {
  BuildRippleCounter(16, MAX_OBJECTS);
  for (auto _ : state) TickClocks();
}
void BM_c_RippleCounter16Tick_Literal(benchmark::State& state) {
  BuildRippleCounter(16, MAX_OBJECTS);
  for (auto _ : state) reference::TickClocks();
}
void BM_d_Oscillators(benchmark::State& state) {
  BuildOscillators();
  for (auto _ : state) Evaluate();
}
void BM_d_Oscillators_Literal(benchmark::State& state) {
  BuildOscillators();
  for (auto _ : state) reference::Evaluate();
}
void BM_e_RedrawAllFullScreen(benchmark::State& state) {
  BuildFullScreen();
  for (auto _ : state) RedrawAll();
}

std::string ScratchPath(const char* name) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/voltarix-bench-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  return dir + "/" + name;
}

void BM_f_SaveCircuit500(benchmark::State& state) {
  BuildFullScreen();
  const std::string path = ScratchPath("BENCH.VTX");
  for (auto _ : state) SaveCircuit(path.c_str());
}
void BM_f_LoadCircuit500(benchmark::State& state) {
  BuildFullScreen();
  const std::string path = ScratchPath("BENCH.VTX");
  SaveCircuit(path.c_str());
  for (auto _ : state) LoadCircuit(path.c_str());
}

void BM_g_IdleMainLoopPass(benchmark::State& state) {
  BuildRippleCounter(4, 200);
  clocks.clockPeriod = 0;  // nothing happens: no clock ticks either
  StartMainLoop();
  clocks.clockPeriod = 0;
  for (auto _ : state) MainLoopPass();
}

// One main-loop pass with a 500-row circuit whose clock ticks on every pass,
// the fastest rate (key 1). The browser page's test measures the same pass
// on the same circuit, so the two figures can be set side by side.
void BM_h_MainLoopPass500Ticking(benchmark::State& state) {
  BuildRippleCounter(16, MAX_OBJECTS);
  StartMainLoop();
  SetClockPeriod(1);
  for (auto _ : state) MainLoopPass();
}

// The machine of the desktop and the browser (the platform core) with a
// clock that jumps to each retrace instead of sleeping: every changed
// picture is taken in as the browser page's machine takes it in (the rows
// that changed found and kept as page values, ShownPicture), and nothing
// reaches a screen: the program's side of the page's pass, natively.
class PresentingMachine : public CorePlatform {
 public:
  uint64_t presents = 0;  // pictures taken in (changed or not)
  uint64_t pixelsSent = 0;  // of the changed rectangles
  void SetDisplayMode(int) override {}
  // Each run resets the screen under the view: its first picture is taken
  // in whole, as the page's machine does once the display mode is set.
  void AttachView(const ScreenView* v) override {
    CorePlatform::AttachView(v);
    input.ForgetPresented();
  }
  void Poll() override {}
  void WarpPointer(int x, int y) override { input.MovedTo(x, y); }
  void ConsoleWrite(std::string_view) override {}

 private:
  int64_t Now() const override { return now; }
  void SleepUntil(int64_t ns) override { now = std::max(now, ns); }
  void RetraceBegan(int64_t) override { PresentIfDue(); }
  void StartTone() override {}
  bool Showing() const override { return true; }
  void Show() override {
    ++presents;
    if (!input.PresentedOnce()) picture.Forget();
    const PictureRect changed = picture.Update(*view, input.X(), input.Y());
    input.Presented(*view);
    if (changed.Empty()) return;
    pixelsSent += uint64_t(changed.right - changed.left) * uint64_t(changed.bottom - changed.top);
    benchmark::DoNotOptimize(picture.Values());
    input.FrameShown();
  }
  int64_t now = 0;
  ShownPicture picture;
};

// The pass of BM_h with what the browser page's pass holds besides: the
// real artwork drawn, and every changed picture taken in as above (what the
// page's program does in WebAssembly, without the page's drawing). The
// desktop's own pass is BM_h_MainLoopPass500DesktopWindow below.
void ArtworkAndPresentPass(benchmark::State& state, void (*build)()) {
  build();
  static PresentingMachine machine;
  UsePlatform(&machine);
  try {
    LoadArtwork();  // found beside the benchmark, as the build copies it there
  } catch (const ProgramEnd&) {
    state.SkipWithError("no VOLTARIX.BMP beside the benchmark");
    return;
  }
  InitScreen();
  machine.AttachView(&screen.view);
  SetPointerPosition(320, 300);
  StartMainLoop();
  SetClockPeriod(1);
  MainLoopPass();  // the first picture, taken in whole
  const uint64_t presents = machine.presents;
  const uint64_t pixels = machine.pixelsSent;
  for (auto _ : state) MainLoopPass();
  state.counters["presents per pass"] = double(machine.presents - presents) / double(state.iterations());
  state.counters["pixels sent per pass"] = double(machine.pixelsSent - pixels) / double(state.iterations());
}
void BM_h_MainLoopPass500TickingWithArtworkAndPresent(benchmark::State& state) {
  ArtworkAndPresentPass(state, [] { BuildRippleCounter(16, MAX_OBJECTS); });
}
void BM_h_MainLoopPass500SpreadWithArtworkAndPresent(benchmark::State& state) {
  ArtworkAndPresentPass(state, BuildSpreadGates);
}

#ifdef VOLTARIX_BENCH_DESKTOP
// The pass of BM_h on the desktop's own machine: the real artwork drawn,
// and every changed frame composed and shown by SdlPlatform in a window of
// 1280x960 (the picture at twice its size, as the page's test shows it),
// through SDL's dummy video driver (the window surface in memory, as the
// desktop presents without a graphics processor; only the hand-over to a
// display server is missing). The retraces are real, so the figure to read
// is the CPU time; the browser page's figure for the same pass on the same
// circuit is its main thread's time (tools/measure_page.sh).
void DesktopWindowPass(benchmark::State& state, void (*build)()) {
  build();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("VOLTARIX_PRESENT", "surface", 0);
  static SdlPlatform* machine = nullptr;
  if (!machine) machine = new SdlPlatform;
  UsePlatform(machine);
  try {
    LoadArtwork();
    InitScreen();
    machine->AttachView(&screen.view);
    SetDisplayMode(18);
  } catch (const ProgramEnd&) {
    state.SkipWithError("no VOLTARIX.BMP beside the benchmark, or no window");
    return;
  }
  SDL_SetWindowSize(machine->Window(), 2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT);
  SetPointerPosition(320, 300);
  StartMainLoop();
  SetClockPeriod(1);
  for (int i = 0; i < 4; ++i) MainLoopPass();  // the window at its size, drawn whole once
  const uint32_t frames = machine->FramesShown();
  for (auto _ : state) MainLoopPass();
  state.counters["frames per pass"] = double(machine->FramesShown() - frames) / double(state.iterations());
  state.counters["picture width"] = machine->Picture().w;
}
void BM_h_MainLoopPass500DesktopWindow(benchmark::State& state) { DesktopWindowPass(state, [] { BuildRippleCounter(16, MAX_OBJECTS); }); }
void BM_h_MainLoopPass500SpreadDesktopWindow(benchmark::State& state) { DesktopWindowPass(state, BuildSpreadGates); }
#endif

// ---- The picture as the browser page's machine takes it in -------------------

// BM_e's full screen drawn and shown, with a pointer (an arrow of the
// benchmark's own) over it, taken in once as the page's machine keeps it.
void ShowFullScreenUnderPointer(ShownPicture& picture) {
  BuildFullScreen();
  RedrawAll();
  static uint16_t arrow[32];
  for (int r = 0; r < 16; ++r) {
    arrow[r] = static_cast<uint16_t>(0xFFFF >> (r + 1));
    arrow[16 + r] = static_cast<uint16_t>(0x8000 >> r);
  }
  SetPointerShape(arrow, 0, 0);
  ShowPointer(true);
  picture.Update(screen.view, 320, 240);
}

// The page's usual frame: the pointer moved a pixel and one wire changed
// colour on the shown page.
void BM_k_ShownPicturePointerAndOneWire(benchmark::State& state) {
  ShownPicture picture;
  ShowFullScreenUnderPointer(picture);
  int step = 0;
  for (auto _ : state) {
    ++step;
    MoveTo(100, 333);
    LineTo(300, 333, step % 2 ? 15 : 5);
    benchmark::DoNotOptimize(picture.Update(screen.view, 320 + step % 2, 240));
  }
}

// A full redraw flipped in (the same picture again, so every row is
// compared whole and none sent): the most a frame can cost to look at.
void BM_k_ShownPictureNewFrame(benchmark::State& state) {
  ShownPicture picture;
  ShowFullScreenUnderPointer(picture);
  for (auto _ : state) {
    state.PauseTiming();
    RedrawAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(picture.Update(screen.view, 320, 240));
  }
}

// ---- The recovery journal ------------------------------------------------------

// A journal of its own in the scratch folder, this program's session begun;
// removed again by the guard.
struct ScratchJournal {
  std::string folder = ScratchPath("state");
  bool open;
  ScratchJournal() {
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    open = OpenJournal();
    ResetHistory();
    BeginJournalSession(0);
  }
  ~ScratchJournal() {
    CloseJournal();
    std::filesystem::remove_all(folder);
  }
};

// (i) Writing one version of 500 rows (one part moved, so every version is
// new; past the first 100 the oldest is dropped each time, as in a long
// session). The median and the 99th percentile of the single writes are
// reported as counters; every write is a commit synced to the disk.
void BM_i_JournalWrite500RowVersion(benchmark::State& state) {
  BuildFullScreen();
  ScratchJournal journal;
  if (!journal.open) {
    state.SkipWithError("no journal");
    return;
  }
  std::vector<double> ms;
  int16_t x = 0;
  for (auto _ : state) {
    circuit.rows[0].x = static_cast<int16_t>((x += 4) % 600);
    RecordHistory();
    const auto t0 = std::chrono::steady_clock::now();
    WriteJournal();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// (j) One main-loop pass of the 500-row circuit, with nothing happening and
// with a command that records a version (a, then u, alternately), without
// and with the journal.
void MainLoopPassCase(benchmark::State& state, bool recordVersion, bool withJournal) {
  BuildFullScreen();
  circuit.count = MAX_OBJECTS - 1;  // room for the part a adds
  clocks.clockPeriod = 0;
  std::unique_ptr<ScratchJournal> journal;
  if (withJournal) journal = std::make_unique<ScratchJournal>();
  StartMainLoop();
  clocks.clockPeriod = 0;
  bool add = true;
  for (auto _ : state) {
    if (recordVersion) PushKey((add = !add) ? 'u' : 'a');
    MainLoopPass();
  }
}
void BM_j_MainLoopPassIdle(benchmark::State& state) { MainLoopPassCase(state, false, false); }
void BM_j_MainLoopPassIdleWithJournal(benchmark::State& state) { MainLoopPassCase(state, false, true); }
void BM_j_MainLoopPassRecordingAVersion(benchmark::State& state) { MainLoopPassCase(state, true, false); }
void BM_j_MainLoopPassRecordingAVersionWithJournal(benchmark::State& state) { MainLoopPassCase(state, true, true); }

// Start-up with a 500-row circuit on the command line, up to and including
// the first shown frame; the script's only key (Esc) then ends the program,
// which writes the backup, so the figure is an upper bound.
void BM_StartUpWith500RowsToFirstFrameAndExit(benchmark::State& state) {
  BuildFullScreen();
  const std::string path = ScratchPath("START.VTX");
  SaveCircuit(path.c_str());
  const std::string here = ScratchPath("");
  char old[4096];
  if (!getcwd(old, sizeof old)) return;
  if (chdir(here.c_str()) != 0) return;
  // The real path of the benchmark, so the artwork is found beside it.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = '\0';
  std::string exe = self, arg = path;
  char* argv[] = {exe.data(), arg.data()};
  for (auto _ : state) {
    Script script;
    script.Key(27);
    HeadlessPlatform machine(script, 10);
    machine.echoBeeps = machine.echoConsole = false;
    if (RunProgram(2, argv, machine) != 0) state.SkipWithError("the program did not end normally");
  }
  if (chdir(old) != 0) state.SkipWithError("cannot go back");
}

// 21 ripple stages toggled through TickClocks: items per second = toggles.
void BM_RippleCounter21Throughput(benchmark::State& state) {
  BuildRippleCounter(21, 1 + 2 * 21);
  for (auto _ : state) TickClocks();
  state.SetItemsProcessed(state.iterations());
}
void BM_RippleCounter21Throughput_Literal(benchmark::State& state) {
  BuildRippleCounter(21, 1 + 2 * 21);
  for (auto _ : state) reference::TickClocks();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_a_RowOrderChain);
BENCHMARK(BM_a_RowOrderChain_Literal);
BENCHMARK(BM_b_ReverseOrderChain);
BENCHMARK(BM_b_ReverseOrderChain_Literal);
BENCHMARK(BM_c_RippleCounter16Tick);
BENCHMARK(BM_c_RippleCounter16Tick_Literal);
BENCHMARK(BM_d_Oscillators);
BENCHMARK(BM_d_Oscillators_Literal);
BENCHMARK(BM_e_RedrawAllFullScreen);
BENCHMARK(BM_f_SaveCircuit500);
BENCHMARK(BM_f_LoadCircuit500);
BENCHMARK(BM_g_IdleMainLoopPass);
BENCHMARK(BM_h_MainLoopPass500Ticking);
BENCHMARK(BM_h_MainLoopPass500TickingWithArtworkAndPresent);
BENCHMARK(BM_h_MainLoopPass500SpreadWithArtworkAndPresent);
#ifdef VOLTARIX_BENCH_DESKTOP
// Real retraces: the number of passes follows the wall clock (30 a second).
BENCHMARK(BM_h_MainLoopPass500DesktopWindow)->UseRealTime();
BENCHMARK(BM_h_MainLoopPass500SpreadDesktopWindow)->UseRealTime();
#endif
BENCHMARK(BM_k_ShownPicturePointerAndOneWire);
BENCHMARK(BM_k_ShownPictureNewFrame);
BENCHMARK(BM_i_JournalWrite500RowVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j_MainLoopPassIdle);
BENCHMARK(BM_j_MainLoopPassIdleWithJournal);
BENCHMARK(BM_j_MainLoopPassRecordingAVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j_MainLoopPassRecordingAVersionWithJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWith500RowsToFirstFrameAndExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RippleCounter21Throughput);
BENCHMARK(BM_RippleCounter21Throughput_Literal);

}  // namespace
}  // namespace vtx

BENCHMARK_MAIN();
