// vtxtool render: the screen as the program shows it after loading a file.
#include <cstdio>

#include "display/screen.h"
#include "platform/png_writer.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {
const char* const HELP =
    "usage: vtxtool render FILE.VTX -o OUT.png [--grid] [--scale N]\n"
    "                      [--palette classic|safe]\n"
    "\n"
    "Draws the screen as the program shows it right after loading FILE.VTX: the\n"
    "circuit evaluated, true wires green and false ones red, the top bar with the\n"
    "file's name, no pointer.\n"
    "\n"
    "  -o OUT.png   the picture to write (640 x 480 pixels times the scale)\n"
    "  --grid       with the grid of dots (as after the View menu's Grid)\n"
    "  --scale N    each screen pixel as N x N pixels, 1 to 8 (default 1)\n"
    "  --palette P  classic (default) or safe: sky blue true, orange false\n"
    "               and false wires dashed, as the program's --palette=safe\n"
    "\n"
    "The pictures and colours come from VOLTARIX.BMP, looked up as the program\n"
    "does: in the current folder, beside vtxtool, then in the installed data.\n"
    "Exit status: 0 written, 2 bad usage, an unreadable or malformed file, or\n"
    "no picture written.\n";
}  // namespace

int RenderCommand(const std::vector<std::string>& args) {
  Options options("render", {{"-o", true}, {"--output", true}, {"--grid", false}, {"--scale", true}, {"--palette", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  const std::string output = options.Value("-o", options.Value("--output"));
  if (output.empty()) options.Usage("no picture to write (-o OUT.png)");
  const int scale = static_cast<int>(options.Number("--scale", 1, 1, 8));

  UsePaletteOption(options);
  const OutputFile picture("render", output, {options.Positionals()[0]});
  OpenCircuit(options.Positionals()[0], {.artwork = true, .grid = options.Has("--grid")});
  ScreenView view = screen.view;
  view.pointerVisible = false;
  std::vector<uint32_t> rgb(SCREEN_WIDTH * SCREEN_HEIGHT);
  ComposeFrame(view, 0, 0, rgb.data());
  picture.Write(EncodePng(rgb.data(), SCREEN_WIDTH, SCREEN_HEIGHT, scale));
  return STATUS_OK;
}

}  // namespace vtx::tool
