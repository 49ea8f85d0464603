/*
 * Loads the program's pictures at start-up. It finds VOLTARIX.BMP, puts the file's 256-entry
 * palette into the colour table and reads its pixels into a 320x200 buffer. It then copies fixed
 * rectangles of that buffer into the global artwork, the font glyphs and two pointer masks.
 * SetExecutablePath, if called before LoadArtwork, decides which directory counts as beside the
 * executable; otherwise /proc/self/exe is read. The buffer lives only for the load, and CutImage
 * and CutCursorShape both read pixels outside 320x200 as 0.
 */
#include "display/artwork.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "display/screen.h"
#include "model/circuit.h"
#include "platform/services.h"

namespace vtx {

Artwork artwork;

namespace {

constexpr const char* ARTWORK_NAME = "VOLTARIX.BMP";
// The palette is read straight after these bytes, and the pixels straight after 256 palette
// entries, without looking at any offset held in the header.
constexpr int HEADER_SIZE = 54;

// Empty: ask /proc for the running executable when the lookup needs it.
std::string executablePath;

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::filesystem::path ExecutableDirectory() {
  std::error_code ec;
  std::filesystem::path exe = executablePath;
  // A failed read_symlink sets ec; that, or an empty path from either source, gives an empty
  // directory, which FindArtworkFile then skips.
  if (exe.empty()) exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

// A file that ends early reads as 0x1A bytes, as the old DOS end-of-file mark.
int ReadByte(std::FILE* file) {
  int c = std::getc(file);
  // Callers never see EOF. For example, a file cut short before byte 18 reads a width of 0x1A1A =
  // 6682, which the size check then rejects.
  return c == EOF ? 0x1A : c;
}

struct CutOut {
  int x, y, w, h;
  Image* image;
};

}  // namespace

void SetExecutablePath(const char* argv0) {
  executablePath.clear();
  // A bare name was found through PATH: only /proc knows where it lives.
  if (argv0 == nullptr || std::string(argv0).find('/') == std::string::npos) return;
  // Through a symbolic link (a launcher in ~/bin) the artwork lies beside
  // the real program, not beside the link.
  std::error_code ec;
  // canonical follows links but fails on a path it cannot resolve; absolute then keeps at least
  // the full path, and if that fails too the path stays empty.
  std::filesystem::path p = std::filesystem::canonical(argv0, ec);
  if (ec) p = std::filesystem::absolute(argv0, ec);
  if (!ec) executablePath = p.string();
}

std::string FindArtworkFile() {
  // The relative name is returned as it stands, so fopen resolves it against the current
  // directory.
  if (IsFile(ARTWORK_NAME)) return ARTWORK_NAME;
  std::filesystem::path dir = ExecutableDirectory();
  if (!dir.empty() && IsFile(dir / ARTWORK_NAME)) return (dir / ARTWORK_NAME).string();
  std::filesystem::path installed = std::filesystem::path(VOLTARIX_DATADIR) / ARTWORK_NAME;
  if (IsFile(installed)) return installed.string();
  // Nothing was found: the plain name is returned, so fopen fails and LoadArtwork reports the file
  // as not found.
  return ARTWORK_NAME;
}

void ReadArtwork(std::FILE* file, uint8_t* buffer) {
  uint8_t header[HEADER_SIZE];
  for (uint8_t& b : header) b = static_cast<uint8_t>(ReadByte(file));
  // The fields are 32-bit; only their low 16 bits count, as signed numbers.
  const int w = static_cast<int16_t>(header[18] | (header[19] << 8));
  const int h = static_cast<int16_t>(header[22] | (header[23] << 8));
  if (w <= 0 || w > ARTWORK_WIDTH || h <= 0 || h > ARTWORK_HEIGHT) {
    std::fclose(file);
    FatalMessage("VOLTARIX.BMP: unsupported picture size " + std::to_string(w) + "x" +
                 std::to_string(h) + " (320x200 expected)");
  }
  // A picture smaller than the buffer fills its top-left corner, because the rows go in at a
  // stride of ARTWORK_WIDTH and row i lands at h - 1 - i.
  for (int i = 0; i < 256; ++i) {
    const int blue = ReadByte(file), green = ReadByte(file), red = ReadByte(file);
    (void)ReadByte(file);  // reserved
    // Each entry is stored as blue, green, red, reserved; dividing by 4 maps 0..255 to 0..63, so
    // 255 becomes 63.
    SetColourTableEntry(i, red / 4, green / 4, blue / 4);
  }
  // The rows are stored bottom first.
  for (int i = 0; i < h; ++i)
    for (int c = 0; c < w; ++c) buffer[(h - 1 - i) * ARTWORK_WIDTH + c] = static_cast<uint8_t>(ReadByte(file));
}

void LoadArtwork() {
  std::FILE* file = std::fopen(FindArtworkFile().c_str(), "rb");
  if (file == nullptr) FatalMessage("VOLTARIX.BMP not found");
  // A picture smaller than 320x200 leaves the rest of the buffer 0.
  std::vector<uint8_t> buffer(ARTWORK_WIDTH * ARTWORK_HEIGHT, 0);
  ReadArtwork(file, buffer.data());
  std::fclose(file);

  Artwork& a = artwork;
  // Each entry copies the w x h block whose top-left pixel is (x, y) into the image it points at.
  const CutOut table[] = {
      {0, 0, 22, 17, &a.objectImages[AND]},
      {0, 20, 22, 17, &a.objectImages[OR]},
      {0, 40, 22, 17, &a.objectImages[NOT]},
      {0, 60, 22, 17, &a.objectImages[BUTTON]},
      {0, 80, 22, 17, &a.buttonOnImage},
      {40, 0, 26, 17, &a.objectImages[NAND]},
      {40, 20, 26, 17, &a.objectImages[NOR]},
      {40, 40, 26, 17, &a.objectImages[XOR]},
      {80, 0, 23, 17, &a.objectImages[LATCH]},
      {80, 20, 23, 17, &a.objectImages[FLIP_FLOP]},
      {80, 60, 22, 17, &a.objectImages[NODE]},
      {80, 40, 23, 17, &a.objectImages[CLOCK]},
      {40, 60, 22, 17, &a.objectImages[TERMINAL]},
      {40, 80, 22, 17, &a.terminalOnImage},
      {280, 20, 26, 17, &a.objectImages[NAND_DEMORGAN]},
      {280, 0, 26, 17, &a.objectImages[NOR_DEMORGAN]},
      {280, 40, 22, 17, &a.objectImages[NOT_DEMORGAN]},
      {120, 0, 15, 13, &a.closeBoxImage},
      {140, 0, 15, 13, &a.closeBoxPressedImage},
      {140, 20, 9, 9, &a.radioOffImage},
      {140, 40, 9, 9, &a.radioOnImage},
      {150, 20, 9, 9, &a.radioOffPressedImage},
      {150, 40, 9, 9, &a.radioOnPressedImage},
      {160, 38, 12, 30, &a.frameBottomLeft},
      {173, 38, 6, 30, &a.frameBottom},
      {201, 38, 12, 30, &a.frameBottomRight},
      {160, 25, 12, 12, &a.frameLeft},
      {201, 25, 12, 12, &a.frameRight},
      {160, 0, 12, 24, &a.frameTopLeft},
      {173, 0, 6, 24, &a.frameTop},
      {215, 0, 30, 24, &a.frameTopRight},
      {180, 38, 6, 30, &a.fieldLeftImage},
      {187, 38, 6, 30, &a.fieldMiddleImage},
      {194, 38, 6, 30, &a.fieldRightImage},
      {140, 70, 42, 14, &a.dialogButtonImages[0]},
      {186, 70, 42, 14, &a.dialogButtonImages[1]},
      {232, 70, 42, 14, &a.dialogButtonImages[2]},
      {232, 40, 42, 14, &a.dialogButtonImages[3]},
      {140, 85, 42, 14, &a.dialogButtonPressedImages[0]},
      {186, 85, 42, 14, &a.dialogButtonPressedImages[1]},
      {232, 85, 42, 14, &a.dialogButtonPressedImages[2]},
      {232, 55, 42, 14, &a.dialogButtonPressedImages[3]},
  };
  for (const CutOut& c : table) CutImage(buffer.data(), c.x, c.y, c.w, c.h, *c.image);

  // The character set: 32 by 8 cells at (0, 100) in code order.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 32; ++c)
      CutImage(buffer.data(), GLYPH_WIDTH * c, 100 + GLYPH_HEIGHT * r, GLYPH_WIDTH, GLYPH_HEIGHT,
               font.glyphs[32 * r + c]);

  // Each pointer is the 16x16 block with its top-left corner at the given place.
  CutCursorShape(buffer.data(), 120, 20, a.connectCursor);
  CutCursorShape(buffer.data(), 120, 40, a.arrowCursor);
}

void CutImage(const uint8_t* buffer, int x, int y, int w, int h, Image& image) {
  // The storage holds at most 42 x 30; nothing larger is in use.
  if (w > IMAGE_MAX_WIDTH) w = IMAGE_MAX_WIDTH;
  if (h > IMAGE_MAX_HEIGHT) h = IMAGE_MAX_HEIGHT;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  image.width = static_cast<uint8_t>(w);
  image.height = static_cast<uint8_t>(h);
  uint8_t* out = image.pixels;
  for (int Y = y; Y < y + h; ++Y)
    for (int X = x; X < x + w; ++X) {
      // Parts of the rectangle outside the buffer come out 0, so a cut at the edge still yields w
      // x h pixels.
      const bool inside = X >= 0 && X < ARTWORK_WIDTH && Y >= 0 && Y < ARTWORK_HEIGHT;
      *out++ = inside ? buffer[Y * ARTWORK_WIDTH + X] : 0;
    }
}

void CutCursorShape(const uint8_t* buffer, int x, int y, uint16_t shape[32]) {
  for (int r = 0; r < 16; ++r) {
    // A 0 pixel leaves both bits as they start, any other value clears the screen bit, and only 15
    // also sets the cursor bit. For example, pixels 0, 15, 7 in columns 0 to 2 give 0x9FFF and
    // 0x4000.
    uint16_t screenMask = 0xFFFF, cursorMask = 0;
    for (int k = 0; k < 16; ++k) {
      const int X = x + k, Y = y + r;
      const bool inside = X >= 0 && X < ARTWORK_WIDTH && Y >= 0 && Y < ARTWORK_HEIGHT;
      const int v = inside ? buffer[Y * ARTWORK_WIDTH + X] : 0;
      // Column k goes to bit 15 - k, so the leftmost pixel is the top bit.
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> k);
      if (v != 0) screenMask = static_cast<uint16_t>(screenMask & ~bit);
      if (v == 15) cursorMask = static_cast<uint16_t>(cursorMask | bit);
    }
    // The 16 screen-mask rows come first, then the 16 cursor-mask rows, the layout CursorShape
    // describes.
    shape[r] = screenMask;
    shape[16 + r] = cursorMask;
  }
}

}  // namespace vtx
