// vtxtool decode-print: a print job back into the picture it carries, read
// by the same decoder as tools/decode_print.
#include <cstdio>

#include "io/print_decode.h"
#include "platform/png_writer.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {
const char* const HELP =
    "usage: vtxtool decode-print JOB -o OUT.png [--job N] [--scale N]\n"
    "\n"
    "Turns a print job written by the program's Print command (PRINTnnn.PCL for\n"
    "Laser/Ink, PRINTnnn.PRN for Dot matrix, or what went to VOLTARIX_PRINTER)\n"
    "back into the printed picture: the screen below the menu bar, 640 x 467,\n"
    "upright, black dots on white.\n"
    "\n"
    "  -o OUT.png   the picture to write\n"
    "  --job N      the N-th job of a file that several jobs were appended to\n"
    "               (default 1)\n"
    "  --scale N    each dot as N x N pixels, 1 to 8 (default 1)\n"
    "\n"
    "Exit status: 0 written, 2 bad usage, an unreadable or malformed job, or no\n"
    "picture written.\n";
}  // namespace

// Reads the whole job file, decodes its jobs in turn up to the one asked for, and writes that last
// decoded picture as a PNG.
int DecodePrintCommand(const std::vector<std::string>& args) {
  Options options("decode-print", {{"-o", true}, {"--output", true}, {"--job", true}, {"--scale", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Positionals().empty()) options.Usage("no print job given");
  if (options.Positionals().size() > 1) options.Usage("one print job at a time");
  // -o is looked up first, with --output's value as its fallback.
  const std::string output = options.Value("-o", options.Value("--output"));
  if (output.empty()) options.Usage("no picture to write (-o OUT.png)");
  const long long jobNumber = options.Number("--job", 1, 1, 1000000);
  const int scale = static_cast<int>(options.Number("--scale", 1, 1, 8));
  const std::string& input = options.Positionals()[0];

  const OutputFile out("decode-print", output, {input});
  const std::string bytes = ReadWholeFile(input);
  PrintPicture picture;
  std::string error;
  // pos is where the next job starts; DecodePrintJobAt moves it past each job it reads, so --job 3
  // decodes jobs 1 and 2 and keeps the third.
  size_t pos = 0;
  for (long long n = 1; n <= jobNumber; ++n) {
    // Only a later job can find the bytes used up: a file of two jobs asked for --job 3 stops at n
    // = 3 with "holds only 2 jobs", while an empty file is left to the decoder's error.
    if (n > 1 && pos == bytes.size())
      throw Failure{STATUS_BAD_INPUT, input + ": holds only " + std::to_string(n - 1) + " job" + (n == 2 ? "" : "s")};
    if (!DecodePrintJobAt(bytes, pos, picture, error))
      throw Failure{STATUS_BAD_INPUT, input + ": job " + std::to_string(n) + ": " + error};
  }
  std::vector<uint32_t> rgb(picture.dots.size());
  // A nonzero dot becomes black, a zero one white.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = picture.dots[i] ? 0x000000u : 0xFFFFFFu;
  // The picture always has the fixed print size; scale only enlarges each dot.
  out.Write(EncodePng(rgb.data(), PRINT_PICTURE_WIDTH, PRINT_PICTURE_HEIGHT, scale));
  return STATUS_OK;
}

}  // namespace vtx::tool
