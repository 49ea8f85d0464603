/*
 * Shows the Help and About windows from fixed texts, each built at compile time as one marked byte
 * string that DrawString draws until its bit-7 end mark. The left help column is picked by the
 * palette in use, and the right column and the About text never change. Each window is drawn with
 * its title, then WaitForUser keeps it on screen until a key or a mouse button closes it. The
 * window is left drawn when it closes.
 */
#include "ui/help_about.h"

#include <cstddef>

#include "display/artwork.h"
#include "display/palette.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "platform/services.h"

namespace vtx {

namespace {

// A program text built at compile time: lines joined by CR LF, the last
// character marked with bit 7. Only 7-bit characters may appear inside, or
// DrawString would stop at the first of them.
template <size_t N>
struct WindowText {
  // Holds N - 1 bytes, so the literal's terminating NUL is dropped: "ab" (N 3) becomes {'a', 'b' |
  // 0x80}.
  uint8_t bytes[N - 1];
  constexpr WindowText(const char (&s)[N]) : bytes{} {
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<uint8_t>(s[i]);
    bytes[N - 2] = static_cast<uint8_t>(bytes[N - 2] | 0x80);
  }
  constexpr bool SevenBitInside() const {
    // Checks every byte but the last, which carries the end mark and so is 0x80 or more by
    // construction.
    for (size_t i = 0; i + 1 < N - 1; ++i)
      if (bytes[i] >= 0x80) return false;
    return true;
  }
};

// The left column names the colours of the palette in use; the rest of
// it is the same for both.
#define HELP_LEFT_BEFORE_COLOURS \
  " Voltarix is used to simulate simple logic\r\n"     \
  " circuits. It enables you to quickly connect\r\n"   \
  " gates and flip-flops to see how they operate.\r\n" \
  "\r\n"                                               \
  " The logical state of connecting lines is\r\n"
#define HELP_LEFT_AFTER_COLOURS \
  "\r\n"                                               \
  " All of the menu items have shortcut keys. For\r\n" \
  " instance, \"a\" is used to insert an AND gate\r\n" \
  " at the mouse pointer.\r\n"                         \
  "\r\n"                                               \
  " Gates (or any objects) can be dragged into\r\n"    \
  " position and connected together. Connections\r\n"  \
  " are made by dragging an input to another\r\n"      \
  " object. Dragging an output to an input does\r\n"   \
  " not form a connection. Sometimes connections\r\n"  \
  " don't route where you want them, so nodes\r\n"     \
  " (E key) can be used to reroute them.\r\n"          \
  "\r\n"                                               \
  " Circuits can be activated either with push\r\n"    \
  " buttons (B) or with clock generators (C). The\r\n" \
  " state of a button (B) is flipped by clicking\r\n"  \
  " the mouse on it. Keys 0 through 9 set the\r\n"     \
  " frequency of the clock generators.\r\n"            \
  "\r\n"                                               \
  " The most recently added object can be deleted\r\n" \
  " with the Delete key (or menu item). Other ob-\r\n" \
  " jects can be deleted by first selecting them.\r\n" \
  "\r\n"                                               \
  " Objects are selected by pressing the mouse\r\n"    \
  " button on an empty region of the screen and,\r\n"  \
  " while holding the button down, moving the\r\n"     \
  " pointer across them. A box will appear."

// The two left columns differ only in the three lines naming the colours. The macros and literals
// join into one literal before the template sees it, so each column is one array.
constexpr WindowText HELP_LEFT_COLUMN{HELP_LEFT_BEFORE_COLOURS
    " indicated by color. Green indicates a 'true'\r\n"
    " (or 1, or high voltage), while red indicates\r\n"
    " 'false' (or 0, or low voltage).\r\n"
    HELP_LEFT_AFTER_COLOURS};

// Used when the palette is Palette::SAFE, which shows true and false as blue and dashed orange.
constexpr WindowText HELP_LEFT_COLUMN_SAFE{HELP_LEFT_BEFORE_COLOURS
    " indicated by color. Blue indicates a 'true'\r\n"
    " (or 1, or high voltage), while orange (dashed)\r\n"
    " indicates 'false' (or 0, or low voltage).\r\n"
    HELP_LEFT_AFTER_COLOURS};

// Drawn as a second column at x 324, beside the left one.
constexpr WindowText HELP_RIGHT_COLUMN{
    "The selection box is also used with the\r\n"
    "Duplicate and DeMorgan functions. DeMorgan\r\n"
    "(named after the English logician) converts\r\n"
    "NAND, NOR and NOT gates to their equivalents.\r\n"
    "\r\n"
    "The arrow keys can be used to make fine\r\n"
    "adjustments on the position of the mouse\r\n"
    "pointer. The Shift keys work the same as the\r\n"
    "mouse buttons. Windows' cut and paste keys\r\n"
    "(Ctrl+X and Ctrl+V) are an another way to\r\n"
    "Delete and Duplicate.\r\n"
    "\r\n"
    "When Voltarix exits, your circuit is auto-\r\n"
    "matically saved in a file called _backup_.vtx.\r\n"
    "\r\n"
    "Windows users might be disappointed with the\r\n"
    "appearance of the display. 60Hz flicker can be\r\n"
    "reduced by turning the brightness down. An old\r\n"
    "style CRT monitor usually looks better than a\r\n"
    "flat panel LCD. Full-screen mode (Alt+Enter)\r\n"
    "should be used when running under Windows 98,\r\n"
    "otherwise it's ridiculously slow.\r\n"
    "\r\n"
    "Printing problems with Windows can be solved\r\n"
    "by installing a Generic / Text Only driver.\r\n"
    "\r\n"
    "Voltarix is intended for simple circuits. It\r\n"
    "only has 2-input gates. It does not understand\r\n"
    "gate propagation delay, so for instance a\r\n"
    "master-slave flip-flop cannot be made from\r\n"
    "discrete gates. However a clocked flip-flop is\r\n"
    "provided (F key), and it works in both syn-\r\n"
    "chronous and ripple-clock circuits.\r\n"
    "For larger designs, use a full-featured logic\r\n"
    "simulator or an HDL such as Verilog or VHDL."};

// The About window's client area holds 21 lines of 53 characters.
constexpr WindowText ABOUT_TEXT{
    "Voltarix\r\n"
    "Version " VOLTARIX_VERSION "\r\n"
    "\r\n"
    "A simulator of small digital logic circuits.\r\n"
    "\r\n"
    "Voltarix is written by the Voltarix developers.\r\n"
    "\r\n"
    "This program comes with ABSOLUTELY NO WARRANTY,\r\n"
    "to the extent permitted by applicable law.\r\n"
    "\r\n"
    "Press any key or click to close this window."};

// Runs at compile time, so a byte above 127 added inside any of these texts stops the build
// instead of cutting the window's text short.
static_assert(HELP_LEFT_COLUMN.SevenBitInside() && HELP_LEFT_COLUMN_SAFE.SevenBitInside() &&
              HELP_RIGHT_COLUMN.SevenBitInside() &&
              ABOUT_TEXT.SevenBitInside());

const MarkedText& HelpTitle() {
  // Built on the first call and reused by every later one.
  static const MarkedText title("Help");
  return title;
}

const MarkedText& AboutTitle() {
  static const MarkedText title("About");
  return title;
}

// Both windows wait alike: any key closes (and is dropped, so it does not
// also run as a command), any button closes once it is let go, wherever the
// pointer is. The loop polls without pause, as the menus do.
void WaitForUser(const WindowGeometry& window) {
  SetPointerShape(artwork.arrowCursor, 0, 0);
  ShowPointer(true);
  for (;;) {
    if (KeyWaiting()) {
      DiscardKeys();
      // The key is thrown away, so it closes the window without also running as a command.
      return;
    }
    if (ButtonsDown()) {
      ShowPointer(false);
      // The close box is drawn pressed wherever the pointer is, because a press anywhere closes
      // the window.
      DrawImage(window.CloseBoxX(), window.CloseBoxY(), artwork.closeBoxPressedImage, false);
      FlushPixels();
      ShowPointer(true);
      // Spins until every button is up, so the release is not seen by whatever runs next.
      while (ButtonsDown()) {
      }
      return;
    }
  }
}

}  // namespace

const uint8_t* HelpText(int column) {
  // Any column other than 0 gets the right-hand text; only the left one depends on the palette.
  if (column != 0) return HELP_RIGHT_COLUMN.bytes;
  return CurrentPalette() == Palette::SAFE ? HELP_LEFT_COLUMN_SAFE.bytes : HELP_LEFT_COLUMN.bytes;
}

const uint8_t* AboutText() { return ABOUT_TEXT.bytes; }

void ShowHelp() {
  ShowPointer(false);
  DrawWindow(HELP_WINDOW, HelpTitle());
  SetTextColours(0, -1);
  // Each column sets textLeftMargin to the x it starts at, so lines after a CR LF begin under that
  // column's first line.
  textLeftMargin = 30;
  MoveTo(30, 24);
  DrawString(HelpText(0));
  textLeftMargin = 324;
  MoveTo(324, 24);
  DrawString(HelpText(1));
  FlushPixels();
  WaitForUser(HELP_WINDOW);
}

void ShowAbout() {
  ShowPointer(false);
  DrawWindow(ABOUT_WINDOW, AboutTitle());
  SetTextColours(0, -1);
  // Text starts at (156, 108) inside the About window's client area.
  textLeftMargin = 156;
  MoveTo(156, 108);
  DrawString(AboutText());
  FlushPixels();
  WaitForUser(ABOUT_WINDOW);
}

}  // namespace vtx
