// decode_print: turns a print job written by Voltarix (a PRINTnnn.PCL or
// PRINTnnn.PRN file, or what went to VOLTARIX_PRINTER) back into a picture of
// the screen below the menu bar, black dots on white, as a PNG.
//
//   decode_print JOB -o OUT.png [--job N]
//
// A destination file that several jobs were appended to holds them one after
// another; --job N picks the N-th (from 1, the first by default).
// Exit status: 0 done, 1 the job is malformed or the PNG cannot be written,
// 2 wrong usage or the job file cannot be read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/print_decode.h"
#include "platform/png_writer.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "decode_print: %s\nusage: decode_print JOB -o OUT.png [--job N]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  long jobNumber = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" || arg == "--job") {
      if (i + 1 >= argc) return Usage((arg + " needs a value").c_str());
      const std::string value = argv[++i];
      if (arg == "-o") {
        output = value;
      } else {
        char* end = nullptr;
        jobNumber = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || jobNumber < 1) return Usage("--job needs a number from 1");
      }
    } else if (arg == "-h" || arg == "--help") {
      return Usage("decodes a Voltarix print job into a PNG");
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage(("unknown option " + arg).c_str());
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("only one job file");
    }
  }
  if (input.empty()) return Usage("no job file given");
  if (output.empty()) return Usage("no output given (-o OUT.png)");

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "decode_print: cannot read %s\n", input.c_str());
    return 2;
  }
  std::ostringstream content;
  content << in.rdbuf();
  const std::string bytes = content.str();

  vtx::PrintPicture picture;
  std::string error;
  size_t pos = 0;
  for (long n = 1; n <= jobNumber; ++n) {
    if (n > 1 && pos == bytes.size()) {
      std::fprintf(stderr, "decode_print: %s holds only %ld job%s\n", input.c_str(), n - 1, n == 2 ? "" : "s");
      return 1;
    }
    if (!vtx::DecodePrintJobAt(bytes, pos, picture, error)) {
      std::fprintf(stderr, "decode_print: %s, job %ld: %s\n", input.c_str(), n, error.c_str());
      return 1;
    }
  }

  std::vector<uint32_t> rgb(picture.dots.size());
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = picture.dots[i] ? 0x000000u : 0xFFFFFFu;
  if (!vtx::WritePng(output, rgb.data(), vtx::PRINT_PICTURE_WIDTH, vtx::PRINT_PICTURE_HEIGHT)) {
    std::fprintf(stderr, "decode_print: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
