#include "io/print_page.h"

#include <cstdio>

#include "display/screen.h"
#include "io/circuit_file.h"
#include "io/printer_port.h"
#include "platform/refusal.h"
#include "platform/services.h"

namespace vtx {

namespace {

constexpr int LASER_ROW_BYTES = 59;   // 8 screen rows a byte: 467 rows, 5 spare bits
constexpr int DOT_MATRIX_BANDS = 80;  // 8 screen columns a band
constexpr int FIRST_ROW = PRINTED_FIRST_ROW, LAST_ROW = PRINTED_LAST_ROW;

bool IsDot(int x, int y) { return y <= LAST_ROW && !PixelIs(x, y, 0); }

// The row length of a PCL raster row, in decimal as circuit files write
// their numbers.
void SendRowLength() {
  static char digits[8];
  if (digits[0] == '\0') {
    if (std::FILE* f = fmemopen(digits, sizeof digits, "w")) {
      WriteNumber(f, LASER_ROW_BYTES);
      std::fclose(f);
    }
  }
  for (const char* p = digits; *p != '\0'; ++p) PrintByte(static_cast<uint8_t>(*p));
}

void FinishJob(const char* extension) {
  if (!DeliverPrintJob(extension)) Refuse(Refusal::NOT_PRINTED, PrintDestinationName());
}

}  // namespace

void SendEscape(const char* text) {
  PrintByte(0x1B);
  for (; *text != '\0'; ++text) PrintByte(static_cast<uint8_t>(*text));
}

// Raster row r is screen column 639 - r, so the screen's right edge runs
// along the top of the page; byte j holds screen rows 13 + 8j (bit 7) to
// 20 + 8j (bit 0).
void PrintLaser() {
  BeginPrintJob();
  SendEscape("E");
  SendEscape("*t75R");
  SendEscape("*p270x210Y");
  SendEscape("*r1A");
  for (int r = 0; r < SCREEN_WIDTH; ++r) {
    const int x = SCREEN_WIDTH - 1 - r;
    SendEscape("*b");
    SendRowLength();
    PrintByte('W');
    for (int j = 0; j < LASER_ROW_BYTES; ++j) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (IsDot(x, FIRST_ROW + 8 * j + bit)) byte |= static_cast<uint8_t>(0x80 >> bit);
      PrintByte(byte);
    }
  }
  SendEscape("*rB");
  PrintByte(0x0C);
  SendEscape("E");
  FinishJob(".PCL");
}

// Band b covers screen columns 639 - 8b (bit 7, the top pin) down to
// 632 - 8b (bit 0); its byte c is screen row 13 + c.
void PrintDotMatrix() {
  constexpr int columns = LAST_ROW - FIRST_ROW + 1;  // 467 = 0x01D3
  BeginPrintJob();
  SendEscape("@");
  SendEscape("A\x08");
  for (int b = 0; b < DOT_MATRIX_BANDS; ++b) {
    const int left = SCREEN_WIDTH - 1 - 8 * b;
    SendEscape("K");
    PrintByte(columns & 0xFF);
    PrintByte(columns >> 8);
    for (int c = 0; c < columns; ++c) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (IsDot(left - bit, FIRST_ROW + c)) byte |= static_cast<uint8_t>(0x80 >> bit);
      PrintByte(byte);
    }
    PrintByte('\r');
    PrintByte('\n');
  }
  PrintByte(0x0C);
  SendEscape("@");
  FinishJob(".PRN");
}

}  // namespace vtx
