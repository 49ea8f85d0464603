#include "ui/dialogs.h"

#include <string>
#include <vector>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "platform/services.h"

namespace vtx {

namespace {

bool Inside(const DialogButton& b, int x, int y) {
  return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

void DrawButton(const DialogButton& b, bool pressed) {
  ShowPointer(false);
  DrawImage(b.x, b.y, pressed ? *b.pressedImage : *b.normalImage, false);
  FlushPixels();
  ShowPointer(true);
}

}  // namespace

// A button acts only on a press that starts on it; while held it shows
// pressed when the pointer is on it and released when not, and only a
// release on it pushes its key. A mouse button or Shift already held when
// the engine starts (the Shift of a capital letter, a drag the dialog cut
// into, a button still held after an invalid key) is no press at all: it is
// ignored until released, so it never answers a question the user has not
// seen.
void RunButtonDialog(int n, const DialogButton* buttons) {
  ShowPointer(false);
  for (int i = 0; i < n; ++i) DrawImage(buttons[i].x, buttons[i].y, *buttons[i].normalImage, false);
  FlushPixels();
  SetPointerShape(artwork.arrowCursor, 0, 0);
  ShowPointer(true);

  bool wasDown = ButtonsDown(), inside = false;
  int pressed = -1;
  for (;;) {
    if (KeyWaiting()) return;
    const int px = PointerX(), py = PointerY();
    if (ButtonsDown()) {
      if (!wasDown) {
        wasDown = true;
        // Buttons later in the table lie on top of earlier ones.
        for (int i = 0; i < n; ++i)
          if (Inside(buttons[i], px, py)) pressed = i;
      }
      if (pressed != -1) {
        inside = Inside(buttons[pressed], px, py);
        DrawButton(buttons[pressed], inside);
      }
    } else {
      wasDown = false;
      if (pressed != -1) {
        if (inside) PushKey(buttons[pressed].key);
        pressed = -1;
      }
    }
    WaitRetraces(1);
  }
}

namespace {

// The question's room in the "Caution!" window: its client area is 29
// characters wide, and four lines fit above the buttons.
constexpr size_t QUESTION_WIDTH = 29;
constexpr size_t QUESTION_LINES = 4;

int AskCaution(const MarkedText& question) {
  static const MarkedText title("Caution!");
  ShowPointer(false);
  DrawWindow(CAUTION_WINDOW, title);
  SetTextColours(0, -1);
  textLeftMargin = 114;
  MoveTo(114, 96);
  DrawString(question);
  ShowPointer(true);

  const DialogButton buttons[4] = {
      {'y', 126, 156, 42, 14, &artwork.dialogButtonImages[0], &artwork.dialogButtonPressedImages[0]},
      {'n', 180, 156, 42, 14, &artwork.dialogButtonImages[1], &artwork.dialogButtonPressedImages[1]},
      {KEY_ESC, 234, 156, 42, 14, &artwork.dialogButtonImages[2], &artwork.dialogButtonPressedImages[2]},
      {KEY_ESC, static_cast<int16_t>(CAUTION_WINDOW.CloseBoxX()), static_cast<int16_t>(CAUTION_WINDOW.CloseBoxY()),
       15, 13, &artwork.closeBoxImage, &artwork.closeBoxPressedImage},
  };
  for (;;) {
    RunButtonDialog(4, buttons);
    switch (ReadKey()) {
      case 'y': case 'Y': return 'y';
      case 'n': case 'N': return 'n';
      case KEY_ESC: return KEY_ESC;
      default: Beep(); break;
    }
  }
}

}  // namespace

int AskSaveChanges() {
  static const MarkedText question("\r\n  Save changes?");
  return AskCaution(question);
}

std::string ShortenInMiddle(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  if (width == 0) return "";
  const size_t head = width / 2, tail = width - 1 - head;
  return text.substr(0, head) + "~" + text.substr(text.size() - tail);
}

std::vector<std::string> WrapQuestion(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = ShortenInMiddle(text.substr(at, end - at), QUESTION_WIDTH);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > QUESTION_WIDTH) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > QUESTION_LINES) lines.resize(QUESTION_LINES);
  return lines;
}

int AskQuestion(const std::string& text) {
  std::string joined;
  for (const std::string& line : WrapQuestion(text)) joined += (joined.empty() ? "" : "\r\n") + line;
  return AskCaution(MarkedText(joined.c_str()));
}

}  // namespace vtx
