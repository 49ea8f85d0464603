#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vtx {

void ComposeFrame(const ScreenView& view, int px, int py, uint32_t* rgb) {
  constexpr int W = ScreenView::WIDTH, H = ScreenView::HEIGHT;
  for (int i = 0; i < W * H; ++i) rgb[i] = view.shownPage ? view.colours[view.shownPage[i] & 3] : 0;
  if (!view.pointerVisible || !view.shownPage) return;
  // The pointer works on pixel values, as on the display: AND then XOR the
  // 4-bit value, then show it through the colours. Values 0..3 map to the
  // page values; the XOR with 15 of colour 15 gives colour 0 over colour 15.
  const int left = px - view.hotX, top = py - view.hotY;
  for (int r = 0; r < 16; ++r) {
    int y = top + r;
    if (y < 0 || y >= H) continue;
    for (int k = 0; k < 16; ++k) {
      int x = left + k;
      if (x < 0 || x >= W) continue;
      uint16_t bit = static_cast<uint16_t>(0x8000 >> k);
      int value = view.shownPage[y * W + x] * 5;  // page value p shows colour 5p
      if (!(view.cursorMasks[r] & bit)) value = 0;
      if (view.cursorMasks[16 + r] & bit) value ^= 15;
      int p = value == 15 ? 3 : value == 10 ? 2 : value == 5 ? 1 : 0;
      rgb[y * W + x] = view.colours[p];
    }
  }
}

bool WritePng(const std::string& path, const uint32_t* rgb, int width, int height, int scale) {
  if (scale < 1) scale = 1;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * scale * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[y * width + x];
      for (int s = 0; s < scale; ++s) {
        png_byte* p = &row[(static_cast<size_t>(x) * scale + s) * 3];
        p[0] = static_cast<png_byte>(c >> 16);
        p[1] = static_cast<png_byte>(c >> 8);
        p[2] = static_cast<png_byte>(c);
      }
    }
    for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool WritePagePng(const std::string& path, const uint8_t* page, const ScreenView& view) {
  std::vector<uint32_t> rgb(ScreenView::WIDTH * ScreenView::HEIGHT);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = view.colours[page[i] & 3];
  return WritePng(path, rgb.data(), ScreenView::WIDTH, ScreenView::HEIGHT);
}

}  // namespace vtx
