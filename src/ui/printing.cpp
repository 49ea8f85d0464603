/*
 * Runs the Print command. It draws the dialog, then loops on RunButtonDialog and ReadKey until a
 * key prints, cancels or picks a printer kind. A pick updates the radio images, and printerKind
 * persists between calls. Printing redraws the screen, frames the printed rows, sends them through
 * PrintLaser or PrintDotMatrix, and redraws again.
 */
#include "ui/printing.h"

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "io/print_page.h"
#include "io/printer_port.h"
#include "platform/services.h"
#include "ui/dialogs.h"

namespace vtx {

// Kept between Print commands, so the dialog opens on the last choice; ResetPrinting sets it back
// to Laser/Ink.
PrinterKind printerKind = LASER_INK;

namespace {

constexpr int FIRST_ROW = PRINTED_FIRST_ROW, LAST_ROW = PRINTED_LAST_ROW;

constexpr LineStyle SOLID_0 = 0x0000, SOLID_15 = 0x000F;

// Indexes into the buttons array in PrintScreen; the order must match its five entries.
enum PrintButton { CANCEL_BUTTON, PRINT_BUTTON, LASER_BUTTON, DOT_MATRIX_BUTTON, CLOSE_BUTTON };

const Image& RadioImage(bool on, bool pressed) {
  if (on) return pressed ? artwork.radioOnPressedImage : artwork.radioOnImage;
  return pressed ? artwork.radioOffPressedImage : artwork.radioOffImage;
}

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

}  // namespace

void ResetPrinting() {
  printerKind = LASER_INK;
  ResetPrinterPort();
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
    // The radio images are re-pointed only after a key changes printerKind, so exactly one of the
    // two shows as on.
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
    // Esc comes from both Cancel and the close box and leaves without printing.
    if (key == KEY_ESC) return;
    if (key == 'l' || key == 'L' || key == 'd' || key == 'D') {
      printerKind = (key == 'l' || key == 'L') ? LASER_INK : DOT_MATRIX;
      choose = true;
      continue;
    }
    // Any other key beeps, and the dialog runs again.
    Beep();
  }

  // This redraw erases the dialog before the frame is drawn and the page printed; the redraw after
  // printing removes the frame.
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
