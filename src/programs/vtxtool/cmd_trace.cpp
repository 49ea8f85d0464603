// vtxtool trace: what the terminals do as the clocks run.
#include <cstdio>
#include <optional>

#include "platform/png_writer.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {
// Printed only for --help, to standard output with exit status 0.
const char* const HELP =
    "usage: vtxtool trace FILE.VTX --ticks N [--press NAME@T[,T...]]... [--all]\n"
    "                     [--final] [--png OUT.png] [--svg OUT.svg] [--pdf OUT.pdf]\n"
    "                     [--wavedrom OUT.json] [--format text|csv|markdown|latex]\n"
    "                     [--scale N] [--palette classic|safe]\n"
    "\n"
    "Runs the clocks: each tick toggles every CLOCK once and settles the circuit,\n"
    "as the program does when a clock period runs out (so a rising edge comes\n"
    "every second tick). Prints the TERMINALs at tick 0 (the circuit as loaded)\n"
    "and after each tick. Buttons keep the states saved in the file unless pressed.\n"
    "\n"
    "  --ticks N    how many clock toggles to run (0 to 10^12)\n"
    "  --press NAME@T[,T...]\n"
    "               click the button NAME (as vtxtool table names it, in any\n"
    "               case) at tick T: before the clocks toggle, its state flips\n"
    "               and the circuit settles, as a click in the program; row T\n"
    "               shows the result. At tick 0 the click comes before row 0.\n"
    "               May be given again; buttons clicked at one tick are\n"
    "               clicked one at a time in the order they were placed.\n"
    "  --all        also the CLOCKs (first) and the FLIP_FLOPs and LATCHes (last)\n"
    "  --final      print only the header and the state after the last tick\n"
    "  --png FILE   also draw a timing diagram (at most the first 512 ticks)\n"
    "  --svg FILE   the diagram as vector shapes with the names as text, at most\n"
    "               the first 2048 ticks (.svgz: gzipped)\n"
    "  --pdf FILE   the same as a PDF page\n"
    "  --wavedrom FILE  the trace as WaveDrom JSON, a wave character a tick\n"
    "               (0, 1, . for no change), at most the first 2048 ticks\n"
    "  --scale N    the diagram's pixels as N x N (1 to 8; default 2)\n"
    "  --palette P  the diagram's colours: classic (default) or safe\n"
    "  --format F   text (default), csv (the form vtxtool check reads), markdown\n"
    "               or latex (a tabular)\n"
    "\n"
    "Signals are named as in vtxtool table; clocks like buttons (CLK1 ...),\n"
    "flip-flops and latches like terminals (FF1 ..., L1 ...).\n"
    "Exit status: 0 done, 2 bad usage, an unreadable or malformed file, or no\n"
    "picture written.\n";

// Keeps what follows the last '/', so "labs/counter.vtx" gives "counter.vtx"; used as the
// recording's title.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

int TraceCommand(const std::vector<std::string>& args) {
  // Each pair is an option and whether it takes a value; --press may be given more than once and
  // is read with Values.
  Options options("trace",
                  {{"--ticks", true}, {"--all", false}, {"--final", false}, {"--png", true}, {"--svg", true},
                   {"--pdf", true}, {"--wavedrom", true}, {"--scale", true}, {"--format", true}, {"--palette", true},
                   {"--press", true}},
                  args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  // --ticks has no default, so it must be given even when it is 0.
  if (!options.Has("--ticks")) options.Usage("how many ticks? (--ticks N)");
  const uint64_t ticks = static_cast<uint64_t>(options.Number("--ticks", 0, 0, 1000000000000LL));
  // The diagram's scale defaults to 2 here, not 1 as in render.
  const int scale = static_cast<int>(options.Number("--scale", 2, 1, 8));
  // An option given with an empty value is rejected here, so from now on an empty name means the
  // option was not given at all.
  for (const char* option : {"--png", "--svg", "--pdf", "--wavedrom"})
    if (options.Has(option) && options.Value(option).empty()) options.Usage(std::string(option) + " needs a file name");
  const std::string png = options.Value("--png"), svg = options.Value("--svg"), pdf = options.Value("--pdf"),
                    wavedrom = options.Value("--wavedrom");
  // Only PNG, SVG and PDF are diagrams; WaveDrom alone does not count, so --scale and --palette
  // are refused with only --wavedrom.
  const bool drawn = !png.empty() || !svg.empty() || !pdf.empty();
  if (options.Has("--scale") && !drawn) options.Usage("--scale is for the diagram (--png, --svg or --pdf OUT)");
  if (options.Has("--palette") && !drawn) options.Usage("--palette is for the diagram (--png, --svg or --pdf OUT)");
  UsePaletteOption(options);
  Format format;
  try {
    format = ParseFormat(options.Value("--format", "text"));
  } catch (const Failure& f) {
    options.Usage(f.message);
  }
  const bool final = options.Has("--final");
  const std::string& path = options.Positionals()[0];

  // Every file to be written is checked before the work starts.
  const auto outputFile = [&path](const std::string& name) {
    std::optional<OutputFile> file;
    if (!name.empty()) file.emplace("trace", name, std::vector<std::string>{path});
    return file;
  };
  const std::optional<OutputFile> pngFile = outputFile(png), svgFile = outputFile(svg), pdfFile = outputFile(pdf),
                                  wavedromFile = outputFile(wavedrom);
  // The artwork is loaded only when a diagram will be drawn.
  OpenCircuit(path, {.artwork = drawn});
  const CircuitSignals found = FindSignals();
  std::vector<ButtonPress> presses;
  // Presses from every --press are collected into one list; a malformed one, as ParsePresses
  // judges it against the buttons and the tick count, is a usage error.
  for (const std::string& press : options.Values("--press")) {
    try {
      for (const ButtonPress& p : ParsePresses(press, found.buttons, ticks)) presses.push_back(p);
    } catch (const Failure& f) {
      options.Usage(f.message);
    }
  }
  // With --all the clocks and memories join the terminals; an empty list still prints a table,
  // after a warning.
  const std::vector<Signal> signals = TraceSignals(found, options.Has("--all"));
  if (signals.empty())
    std::fprintf(stderr, "vtxtool trace: %s has no TERMINAL%s\n", path.c_str(),
                 options.Has("--all") ? ", CLOCK, FLIP_FLOP or LATCH" : " (--all adds clocks and memories)");

  const std::vector<std::string> headers = TraceColumnNames(signals);
  // The last argument is the digit count of the tick count, 5 for --ticks 10000.
  TableWriter writer(stdout, format, headers, 1, {std::to_string(ticks).size()});
  TraceRecording recording;
  recording.title = BaseName(path);
  const bool vectors = !svg.empty() || !pdf.empty() || !wavedrom.empty();
  // When any SVG, PDF or WaveDrom output is wanted, the larger vector limit is kept instead of the
  // PNG limit.
  recording.keptTicks = vectors ? MAX_VECTOR_DIAGRAM_TICKS : MAX_DIAGRAM_TICKS;
  const bool recorded = drawn || !wavedrom.empty();
  // A recording is kept only when some diagram or WaveDrom file needs it; the result says whether
  // the circuit has a clock.
  const bool clocked = WriteTrace(signals, ticks, presses, final, writer, recorded ? &recording : nullptr);
  writer.End();
  // Warned only when ticks were run and nothing was pressed, since presses alone can still change
  // the terminals.
  if (!clocked && ticks > 0 && presses.empty())
    std::fprintf(stderr, "vtxtool trace: %s has no CLOCK: nothing changes from tick to tick\n", path.c_str());
  if (!recorded) return STATUS_OK;

  // The table is flushed first, so it appears before any message written to standard error below.
  std::fflush(stdout);
  // The diagrams' titles tell how much they show; a WaveDrom file cannot.
  if (!wavedrom.empty() && ticks > MAX_VECTOR_DIAGRAM_TICKS)
    std::fprintf(stderr, "vtxtool trace: %s holds ticks 0 to %d of %llu\n", wavedrom.c_str(), MAX_VECTOR_DIAGRAM_TICKS,
                 static_cast<unsigned long long>(ticks));
  if (pngFile) {
    const Picture picture = DrawTimingDiagram(recording);
    const std::string bytes = EncodePng(picture.rgb.data(), picture.width, picture.height, scale);
    // An empty PNG means encoding failed, and the command ends with status 2.
    if (bytes.empty()) throw Failure{STATUS_BAD_INPUT, "vtxtool trace: cannot make the PNG"};
    pngFile->Write(bytes);
  }
  if (svgFile || pdfFile) {
    // One vector picture serves both SVG and PDF.
    const VectorPicture picture = TimingDiagramVectors(recording);
    if (svgFile) {
      // Only a .svgz name gives gzipped output; any other name, even one ending in .pdf, is
      // written as plain SVG.
      const PictureFormat kind = PictureFormatOf(svg) == PictureFormat::SVGZ ? PictureFormat::SVGZ : PictureFormat::SVG;
      svgFile->Write(VectorFile(picture, kind, scale));
    }
    if (pdfFile) pdfFile->Write(VectorFile(picture, PictureFormat::PDF, scale));
  }
  if (wavedromFile) wavedromFile->Write(WaveDromJson(recording));
  return STATUS_OK;
}

}  // namespace vtx::tool
