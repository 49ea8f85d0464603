// vtxtool render: the screen as the program shows it after loading a file.
#include <cstdio>

#include "model/circuit.h"
#include "platform/png_writer.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {
// Printed only for --help, to standard output with exit status 0; the checks below report usage
// errors through options.Usage instead.
const char* const HELP =
    "usage: vtxtool render FILE.VTX -o OUT.png|OUT.svg|OUT.svgz|OUT.pdf\n"
    "                      [--format png|svg|pdf] [--grid] [--no-bar] [--crop]\n"
    "                      [--scale N] [--palette classic|safe]\n"
    "\n"
    "Draws the screen as the program shows it right after loading FILE.VTX: the\n"
    "circuit evaluated, true wires green and false ones red, the top bar with the\n"
    "file's name, no pointer.\n"
    "\n"
    "  -o OUT       the picture to write, in the format its name ends with:\n"
    "               .svg (.svgz gzipped) or .pdf for vector shapes that stay\n"
    "               sharp at any size and give the PNG's pixels at scale 1;\n"
    "               any other name is a PNG (640 x 480 pixels times the scale)\n"
    "  --format F   png, svg or pdf, whatever the name\n"
    "  --grid       with the grid of dots (as after the View menu's Grid)\n"
    "  --no-bar     without the menu bar and its line (640 x 467)\n"
    "  --crop       only the box around the parts and their wires, with a\n"
    "               margin of 8 pixels (never the menu bar)\n"
    "  --scale N    each screen pixel as N x N pixels, 1 to 8 (default 1); for\n"
    "               SVG and PDF the size it opens at\n"
    "  --palette P  classic (default) or safe: sky blue true, orange false\n"
    "               and false wires dashed, as the program's --palette=safe\n"
    "\n"
    "The pictures and colours come from VOLTARIX.BMP, looked up as the program\n"
    "does: in the current folder, beside vtxtool, then in the installed data.\n"
    "Exit status: 0 written, 2 bad usage, an unreadable or malformed file, or\n"
    "no picture written.\n";

// Keeps what follows the last '/', so "labs/adder.vtx" gives "adder.vtx" and a name without '/'
// comes back whole; a path ending in '/' gives an empty string.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

int RenderCommand(const std::vector<std::string>& args) {
  // Each pair is an option and whether it takes a value; -o and --output are both accepted for the
  // same picture.
  Options options("render",
                  {{"-o", true}, {"--output", true}, {"--format", true}, {"--grid", false}, {"--no-bar", false},
                   {"--crop", false}, {"--scale", true}, {"--palette", true}},
                  args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no circuit file given");
  if (options.Positionals().size() > 1) options.Usage("one circuit file at a time");
  // The value of -o wins; --output is used only when -o is absent, and an empty result means
  // neither was given.
  const std::string output = options.Value("-o", options.Value("--output"));
  if (output.empty()) options.Usage("no picture to write (-o OUT.png)");
  // The ending of the output name picks the format first, so --format is needed only to override
  // it.
  PictureFormat format = PictureFormatOf(output);
  if (options.Has("--format")) {
    const std::string word = options.Value("--format");
    // png and pdf replace whatever the name chose, but svg keeps SVGZ when the name ends in .svgz,
    // so "-o a.svgz --format svg" still writes gzipped SVG.
    if (word == "png")
      format = PictureFormat::PNG;
    else if (word == "pdf")
      format = PictureFormat::PDF;
    else if (word == "svg")
      format = format == PictureFormat::SVGZ ? PictureFormat::SVGZ : PictureFormat::SVG;
    else
      options.Usage("--format is png, svg or pdf, not \"" + word + "\"");
  }
  // Defaults to 1 and must lie from 1 to 8; at scale 3 a full-screen PNG is 1920 x 1440 pixels.
  const int scale = static_cast<int>(options.Number("--scale", 1, 1, 8));

  UsePaletteOption(options);
  const std::string& path = options.Positionals()[0];
  // Set up before the circuit is opened and drawn, so a bad output name fails before any of that
  // work.
  const OutputFile file("render", output, {path});
  // Artwork is needed because the picture is drawn from it; --grid adds the grid of dots.
  OpenCircuit(path, {.artwork = true, .grid = options.Has("--grid")});
  const ScreenArea area = PictureArea(options.Has("--no-bar"), options.Has("--crop"));
  // Only a warning: with no parts there is no box to crop to, and the picture is still written
  // with status 0.
  if (options.Has("--crop") && circuit.count == 0)
    std::fprintf(stderr, "vtxtool render: %s has no parts to crop to: the picture is the screen below the menu bar\n",
                 path.c_str());
  std::string bytes;
  // A raster picture of the chosen area, scaled while encoding; an empty result means encoding
  // failed and ends with status 2.
  if (format == PictureFormat::PNG) {
    const Picture picture = ScreenPixels(area);
    bytes = EncodePng(picture.rgb.data(), picture.width, picture.height, scale);
    if (bytes.empty()) throw Failure{STATUS_BAD_INPUT, "vtxtool render: cannot make the PNG"};
  } else {
    VectorPicture picture = ScreenVectors(area);
    // The vector title is the file's base name, such as "adder.vtx" for "labs/adder.vtx".
    picture.title = BaseName(path);
    bytes = VectorFile(picture, format, scale);
  }
  // The file is written only after all its bytes have been made.
  file.Write(bytes);
  return STATUS_OK;
}

}  // namespace vtx::tool
