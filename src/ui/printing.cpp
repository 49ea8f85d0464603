#include "ui/printing.h"

#include <cstdio>
#include <cstring>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "io/circuit_file.h"
#include "io/printer_port.h"
#include "platform/services.h"
#include "ui/dialogs.h"

namespace vtx {

PrinterKind printerKind = LASER_INK;

namespace {

// The printed area: all columns of the screen below the menu bar.
constexpr int FIRST_ROW = TOP_BAR_HEIGHT, LAST_ROW = SCREEN_HEIGHT - 1;
constexpr int LASER_ROW_BYTES = 59;   // 8 screen rows a byte: 467 rows, 5 spare bits
constexpr int DOT_MATRIX_BANDS = 80;  // 8 screen columns a band

constexpr LineStyle SOLID_0 = 0x0000, SOLID_15 = 0x000F;

enum PrintButton { CANCEL_BUTTON, PRINT_BUTTON, LASER_BUTTON, DOT_MATRIX_BUTTON, CLOSE_BUTTON };

const Image& RadioImage(bool on, bool pressed) {
  if (on) return pressed ? artwork.radioOnPressedImage : artwork.radioOnImage;
  return pressed ? artwork.radioOffPressedImage : artwork.radioOffImage;
}

bool IsDot(int x, int y) { return y <= LAST_ROW && !PixelIs(x, y, 0); }

void DrawPrintDialog() {
  static const MarkedText title("Print");
  static const MarkedText text(
      "\r\n"
      " Select printer:\r\n"
      "\r\n"
      "       Laser/Ink\r\n"
      "       Dot matrix\r\n");
  ShowPointer(false);
  DrawWindow(PRINT_WINDOW, title);
  SetTextColours(0, -1);
  textLeftMargin = 120;
  MoveTo(120, 84);
  DrawString(text);
  // The letters L and D answer the choices; underline them.
  MoveTo(162, 130);
  LineTo(166, 130, SOLID_0);
  MoveTo(162, 142);
  LineTo(166, 142, SOLID_0);
  FlushPixels();
  ShowPointer(true);
}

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
  if (!DeliverPrintJob(extension)) Beep();
}

}  // namespace

void ResetPrinting() {
  printerKind = LASER_INK;
  ResetPrinterPort();
}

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

void PrintScreen() {
  DrawPrintDialog();
  DialogButton buttons[5] = {
      {KEY_ESC, 210, 168, 42, 14, &artwork.dialogButtonImages[2], &artwork.dialogButtonPressedImages[2]},
      {'p', 144, 168, 42, 14, &artwork.dialogButtonImages[3], &artwork.dialogButtonPressedImages[3]},
      {'l', 144, 121, 42, 12, nullptr, nullptr},
      {'d', 144, 133, 42, 12, nullptr, nullptr},
      {KEY_ESC, static_cast<int16_t>(PRINT_WINDOW.CloseBoxX()), static_cast<int16_t>(PRINT_WINDOW.CloseBoxY()),
       15, 13, &artwork.closeBoxImage, &artwork.closeBoxPressedImage},
  };
  bool choose = true;
  for (;;) {
    if (choose) {
      const bool laser = printerKind == LASER_INK;
      buttons[LASER_BUTTON].normalImage = &RadioImage(laser, false);
      buttons[LASER_BUTTON].pressedImage = &RadioImage(laser, true);
      buttons[DOT_MATRIX_BUTTON].normalImage = &RadioImage(!laser, false);
      buttons[DOT_MATRIX_BUTTON].pressedImage = &RadioImage(!laser, true);
      choose = false;
    }
    RunButtonDialog(5, buttons);
    const KeyCode key = ReadKey();
    if (key == 'p' || key == 'P') break;
    if (key == KEY_ESC) return;
    if (key == 'l' || key == 'L' || key == 'd' || key == 'D') {
      printerKind = (key == 'l' || key == 'L') ? LASER_INK : DOT_MATRIX;
      choose = true;
      continue;
    }
    Beep();
  }

  RedrawAll();
  // The frame prints as the picture's border.
  ShowPointer(false);
  MoveTo(0, FIRST_ROW);
  LineTo(SCREEN_WIDTH - 1, FIRST_ROW, SOLID_15);
  LineTo(SCREEN_WIDTH - 1, LAST_ROW, SOLID_15);
  LineTo(0, LAST_ROW, SOLID_15);
  LineTo(0, FIRST_ROW, SOLID_15);
  FlushPixels();
  if (printerKind == LASER_INK)
    PrintLaser();
  else
    PrintDotMatrix();
  RedrawAll();
  ShowPointer(true);
}

}  // namespace vtx
