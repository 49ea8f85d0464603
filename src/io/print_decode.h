// Reading a print job back into the picture it carries: the screen below the
// menu bar, 640 x 467 dots, upright again. Knows exactly the two kinds of job
// the program sends (a PCL raster page, an ESC/P 8-pin bit-image page) and
// rejects anything else with a message saying where and what is wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/drawing.h"
#include "platform/platform.h"

namespace vtx {

constexpr int PRINT_PICTURE_WIDTH = SCREEN_WIDTH, PRINT_PICTURE_HEIGHT = SCREEN_HEIGHT - TOP_BAR_HEIGHT;
constexpr int PRINT_PICTURE_TOP = TOP_BAR_HEIGHT;  // the screen row of picture row 0

enum class PrintLanguage { PCL, ESCP };

struct PrintPicture {
  PrintLanguage language = PrintLanguage::PCL;
  // PRINT_PICTURE_WIDTH x PRINT_PICTURE_HEIGHT, row by row; 1 = dot.
  std::vector<uint8_t> dots;
  // The dot of screen pixel (x, y), y from PRINT_PICTURE_TOP to SCREEN_HEIGHT - 1.
  bool DotAtScreen(int x, int y) const {
    return dots[static_cast<size_t>(y - PRINT_PICTURE_TOP) * PRINT_PICTURE_WIDTH + x] != 0;
  }
};

// Decodes the job that starts at byte `pos` of `bytes` and moves `pos` past
// it. False with `error` ("byte N: ...") when the bytes there are not such a
// job; `picture` is then unspecified.
bool DecodePrintJobAt(std::string_view bytes, size_t& pos, PrintPicture& picture, std::string& error);
// Decodes `bytes` holding exactly one job.
bool DecodePrintJob(std::string_view bytes, PrintPicture& picture, std::string& error);

}  // namespace vtx
