// The files the browser page offers from the circuit on screen (the picture
// as SVG, the timing diagram as SVG, the trace as WaveDrom JSON) are, byte
// for byte, those vtxtool writes for the same circuit and options.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/on_screen.h"
#include "display/palette.h"
#include "io/circuit_file.h"
#include "model/logic.h"
#include "test_support.h"
#include "vtxtool.h"

namespace vtx::test {
namespace {

std::string ExamplePath(const std::string& name) { return std::string(VOLTARIX_SOURCE_DIR) + "/examples/" + name; }

// Runs a vtxtool command with its standard output (the trace's table) thrown away.
int Quietly(const std::function<int()>& command) {
  std::fflush(stdout);
  const int kept = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  const int status = command();
  std::fflush(stdout);
  dup2(kept, 1);
  close(kept);
  return status;
}

class PageDownloads : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetExecutablePath((std::string(VOLTARIX_BINARY_DIR) + "/vtxtool").c_str());  // the artwork beside it
    ScratchDir();
  }
  void TearDown() override {
    SetPalette(Palette::CLASSIC);
    ProgramTest::TearDown();
  }
  // The example copied into the scratch folder, under its own name.
  std::string Copy(const std::string& name) {
    const std::string path = scratch + "/" + name;
    WriteFileBytes(path, ReadFileBytes(ExamplePath(name)));
    return path;
  }
};

TEST_F(PageDownloads, ThePictureIsVtxtoolRendersSvgForEveryAreaGridAndPalette) {
  struct Case {
    const char* file;
    bool noBar, crop, grid;
    Palette palette;
  } cases[] = {
      {"HALFADD.VTX", false, false, false, Palette::CLASSIC}, {"HALFADD.VTX", true, false, false, Palette::CLASSIC},
      {"COUNTER4.VTX", false, true, false, Palette::CLASSIC}, {"SHIFT4.VTX", false, false, true, Palette::CLASSIC},
      {"LATCH.VTX", false, true, true, Palette::SAFE},        {"COUNTER4.VTX", true, false, false, Palette::SAFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.noBar ? " --no-bar" : "") + (c.crop ? " --crop" : "") +
                 (c.grid ? " --grid" : "") + (c.palette == Palette::SAFE ? " --palette safe" : ""));
    const std::string path = Copy(c.file);
    SetPalette(c.palette);
    tool::OpenCircuit(path, {.artwork = true, .grid = c.grid});
    const std::string page = analysis::SvgDocument(analysis::PictureOnScreen(analysis::PictureArea(c.noBar, c.crop)));

    std::vector<std::string> args = {path, "-o", scratch + "/render.svg", "--palette",
                                     c.palette == Palette::SAFE ? "safe" : "classic"};
    for (const auto& [on, option] : {std::pair{c.noBar, "--no-bar"}, {c.crop, "--crop"}, {c.grid, "--grid"}})
      if (on) args.push_back(option);
    ASSERT_EQ(tool::RenderCommand(args), 0);
    const std::string vtxtool = ReadFileBytes(scratch + "/render.svg");
    EXPECT_EQ(page, vtxtool);
    EXPECT_NE(page.find("<title>" + std::string(c.file) + "</title>"), std::string::npos) << "not titled with the file";
  }
}

TEST_F(PageDownloads, AnUnnamedCircuitsPictureHasNoTitle) {
  tool::OpenCircuit(Copy("HALFADD.VTX"), {.artwork = true});
  std::strcpy(fileName, ".");  // as after New
  const std::string svg = analysis::SvgDocument(analysis::PictureOnScreen(analysis::PictureArea(false, false)));
  EXPECT_EQ(svg.find("HALFADD"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// The trace on screen keeps enough of itself for the vector diagram and
// WaveDrom: past the 512 ticks a PNG shows, and cut where vtxtool cuts them.
TEST_F(PageDownloads, TheTracesSvgAndWaveDromAreVtxtoolTracesForTheCircuitSavedThen) {
  for (const int ticks : {37, 700, 2100}) {
    SCOPED_TRACE(ticks);
    const std::string path = Copy("COUNTER4.VTX");
    tool::OpenCircuit(path, {.artwork = true});
    // Some way into a session: the clock has run a little.
    for (int i = 0; i < 5; ++i) TickClocks();
    const analysis::TraceOnScreen trace = analysis::TraceOfCircuitOnScreen(static_cast<uint64_t>(ticks));
    ASSERT_TRUE(SaveCircuit(path.c_str()));
    const std::string svg = scratch + "/trace.svg", json = scratch + "/trace.json";
    ASSERT_EQ(Quietly([&] {
                return tool::TraceCommand({path, "--ticks", std::to_string(ticks), "--svg", svg, "--wavedrom", json});
              }),
              0);
    EXPECT_EQ(analysis::SvgDocument(analysis::TimingDiagramVectors(trace.recording), 2), ReadFileBytes(svg));
    EXPECT_EQ(analysis::WaveDromJson(trace.recording), ReadFileBytes(json));
  }
}

}  // namespace
}  // namespace vtx::test
