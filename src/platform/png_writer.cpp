/*
 * Turns 0xRRGGBB pixel arrays into PNG bytes through libpng, collected in a string in memory
 * rather than streamed to a file. WritePng then puts those bytes in a file, and WritePagePng first
 * maps a page of 2-bit values through the view's colours. Each pixel is repeated scale times
 * across and down, so 640x480 at scale 2 becomes 1280x960.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vtx {

std::string EncodePng(const uint32_t* rgb, int width, int height, int scale) {
  if (scale < 1) scale = 1;
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports any later error by jumping back to this setjmp, so a failure anywhere below
  // also lands here and returns an empty string.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One output row: picture pixel x fills output pixels x*scale to x*scale+scale-1, so at scale 2
  // pixel 3 fills pixels 6 and 7.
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
    // Writing the same row scale times enlarges downward.
    for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WritePng(const std::string& path, const uint32_t* rgb, int width, int height, int scale) {
  const std::string bytes = EncodePng(rgb, width, height, scale);
  // Empty bytes mean libpng failed, so no file is created.
  if (bytes.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes and can fail, so both the write and the close must succeed.
  return (std::fclose(f) == 0) && written;
}

bool WritePagePng(const std::string& path, const uint8_t* page, const ScreenView& view) {
  std::vector<uint32_t> rgb(SCREEN_WIDTH * SCREEN_HEIGHT);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = view.colours[page[i] & 3];
  return WritePng(path, rgb.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}

}  // namespace vtx
