#include "ui/file_name_dialog.h"

#include <dirent.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "display/artwork.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/windows.h"
#include "platform/services.h"

namespace vtx {

namespace {

constexpr int LIST_MAX = 200;         // entries read from the folder
constexpr int COLUMN_ROWS = 19;       // names in one column
constexpr int SHOWN_MAX = 6 * COLUMN_ROWS;
constexpr int ENTRY_CHARS = 8;        // characters shown of a name
constexpr int LINE_CHARS = FILE_NAME_RESULT_MAX;
constexpr char DEFAULT_EXTENSION[] = ".VTX";
constexpr int EXTENSION_LENGTH = sizeof DEFAULT_EXTENSION - 1;
// A line without a full stop gets the extension appended, so it may hold only
// as many characters as leave room for all of it.
constexpr int LINE_MAX_WITHOUT_DOT = LINE_CHARS - EXTENSION_LENGTH;

constexpr int LIST_X = 72, LIST_Y = 60, CELL_X = 66, CELL_WIDTH = 60, CELL_HEIGHT = 12;
constexpr int PROMPT_X = 78, TEXT_X = 150, TEXT_Y = 296;
constexpr int FIELD_X = 144, FIELD_Y = 288, FIELD_PIECES = 33;
constexpr int BLINK_RETRACES = 20;

// The first character as the folder gives it, the rest with A-Z made small,
// blanks to the end: the name as it is listed and pushed when clicked.
// Control characters become "?": pushed as keys they would act as Enter,
// Backspace or Esc, and drawn they would move the text cursor.
struct FileNameEntry {
  uint8_t chars[ENTRY_CHARS];
};

struct FileDialogState {
  FileNameEntry entries[LIST_MAX];
  // The real name of each entry. The listed eight characters are only the
  // start of it (and in other letter case), which would name another file or
  // none, so a clicked entry hands back this name instead.
  char realNames[LIST_MAX][FILE_NAME_RESULT_MAX + 1];
  int16_t order[LIST_MAX];  // sorting moves these, not the entries
  int count;

  char line[LINE_CHARS + 1];
  int lineLength;

  // Pointer gestures, kept across keys: a press may span several of them.
  bool wasDown;
  bool closeArmed, closeInside;
  int pressedItem;   // listed position pressed on, -1 none
  int highlighted;   // listed position shown in colour 5, -1 none
  int chosen;        // entry chosen by a click, -1 none
  char chosenText[ENTRY_CHARS + 1];  // the line its click types

  uint8_t cursorChar;
};
FileDialogState dialog;

bool IsCircuitFileName(const char* name) {
  size_t n = std::strlen(name);
  // Hidden names are left out: a result that starts with a full stop means
  // "cancelled" to every caller. So are names too long to hand back whole.
  return n > static_cast<size_t>(EXTENSION_LENGTH) && n <= static_cast<size_t>(FILE_NAME_RESULT_MAX) &&
         name[0] != '.' && strcasecmp(name + n - EXTENSION_LENGTH, DEFAULT_EXTENSION) == 0;
}

FileNameEntry MakeEntry(const char* name) {
  FileNameEntry e;
  std::memset(e.chars, ' ', sizeof e.chars);
  for (int i = 0; i < ENTRY_CHARS && name[i] != '\0' && name[i] != '.'; ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    if (c < 32 || c == 127) c = '?';
    e.chars[i] = c;
  }
  return e;
}

// The folder is matched without regard to case, as "*.VTX" matched on the
// systems the program comes from; matching folders are listed too.
void ListCircuitFiles() {
  dialog.count = 0;
  DIR* dir = opendir(".");
  if (!dir) return;
  while (dialog.count < LIST_MAX) {
    const dirent* e = readdir(dir);
    if (!e) break;
    if (!IsCircuitFileName(e->d_name)) continue;
    dialog.entries[dialog.count] = MakeEntry(e->d_name);
    std::strcpy(dialog.realNames[dialog.count], e->d_name);
    dialog.order[dialog.count] = static_cast<int16_t>(dialog.count);
    ++dialog.count;
  }
  closedir(dir);
}

bool Greater(const FileNameEntry& a, const FileNameEntry& b) {
  return std::memcmp(a.chars, b.chars, ENTRY_CHARS) > 0;  // unsigned bytes, first difference decides
}

void SortFileNames() {
  for (int gap = dialog.count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < dialog.count; ++i) {
      for (int j = i - gap; j >= 0 && Greater(dialog.entries[dialog.order[j]], dialog.entries[dialog.order[j + gap]]);
           j -= gap) {
        std::swap(dialog.order[j], dialog.order[j + gap]);
      }
    }
  }
}

const FileNameEntry& Listed(int k) { return dialog.entries[dialog.order[k]]; }

void DrawDialog(const char* title) {
  const MarkedText windowTitle(title);
  static const MarkedText prompt("File name: ");
  ShowPointer(false);
  DrawWindow(FILE_WINDOW, windowTitle);
  SetTextColours(0, -1);
  MoveTo(PROMPT_X, TEXT_Y);
  DrawString(prompt);
  DrawImage(FIELD_X, FIELD_Y, artwork.fieldLeftImage, false);
  for (int i = 0; i < FIELD_PIECES; ++i) DrawImage(TEXT_X + 6 * i, FIELD_Y, artwork.fieldMiddleImage, false);
  DrawImage(TEXT_X + 6 * FIELD_PIECES, FIELD_Y, artwork.fieldRightImage, false);
  // Character by character rather than as a marked text, so that a name with
  // bytes above 127 (which the mark bit would cut short) shows all eight cells.
  for (int k = 0; k < dialog.count && k < SHOWN_MAX; ++k) {
    MoveTo(LIST_X + 60 * (k / COLUMN_ROWS), LIST_Y + 12 * (k % COLUMN_ROWS));
    for (uint8_t c : Listed(k).chars) DrawChar(c);
  }
  FlushPixels();
  ShowPointer(true);
}

// Draws one character at the text cursor and leaves the cursor where it was.
void DrawInPlace(int c) {
  ShowPointer(false);
  DrawChar(c);
  screen.penX = static_cast<int16_t>(screen.penX - 6);
  FlushPixels();
  ShowPointer(true);
}

// The listed position under the pointer, -1 for none.
int ItemAt(int x, int y) {
  const int row = y / 12 - 5, cell = x / 6 - 11;
  if (row < 0 || row >= COLUMN_ROWS || cell < 0 || cell >= 60) return -1;
  const int item = (cell / 10) * COLUMN_ROWS + row;
  return item < dialog.count ? item : -1;
}

void RecolourCell(int item, Colour colour) {
  RecolourRect(CELL_X + CELL_WIDTH * (item / COLUMN_ROWS), LIST_Y + CELL_HEIGHT * (item % COLUMN_ROWS), CELL_WIDTH,
               CELL_HEIGHT, colour);
}

bool InCloseBox(int x, int y) {
  const int bx = FILE_WINDOW.CloseBoxX(), by = FILE_WINDOW.CloseBoxY();
  return x >= bx && x < bx + 15 && y >= by && y < by + 13;
}

void DrawCloseBox(bool pressed) {
  ShowPointer(false);
  DrawImage(FILE_WINDOW.CloseBoxX(), FILE_WINDOW.CloseBoxY(),
            pressed ? artwork.closeBoxPressedImage : artwork.closeBoxImage, false);
  FlushPixels();
  ShowPointer(true);
}

// A click on a listed name types it: the line typed so far is dropped (and
// wiped from the field), the name's characters up to its first blank and
// Enter are pushed, and the entry is remembered so that its real name can be
// handed back.
void ChooseListed(int item) {
  ShowPointer(false);
  MoveTo(TEXT_X, TEXT_Y);
  for (int i = 0; i <= dialog.lineLength; ++i) DrawChar(' ');
  MoveTo(TEXT_X, TEXT_Y);
  FlushPixels();
  ShowPointer(true);
  dialog.lineLength = 0;

  const FileNameEntry& e = Listed(item);
  int typed = 0;
  for (int i = 0; i < ENTRY_CHARS && e.chars[i] != ' '; ++i) {
    PushKey(e.chars[i]);
    // What the line editor will take of it: it ignores what cannot be typed.
    if (e.chars[i] >= 32 && e.chars[i] <= 126) dialog.chosenText[typed++] = static_cast<char>(e.chars[i]);
  }
  dialog.chosenText[typed] = '\0';
  PushKey(KEY_ENTER);
  dialog.chosen = dialog.order[item];
}

// The pointer's part of one pass: the close box, clicks on names and the
// highlight of the name under the pointer.
void TrackPointer() {
  const int x = PointerX(), y = PointerY();
  const int item = ItemAt(x, y);
  if (ButtonsDown()) {
    if (!dialog.wasDown) {
      dialog.wasDown = true;
      dialog.closeArmed = InCloseBox(x, y);
      dialog.pressedItem = item;
    }
    if (dialog.closeArmed) {
      dialog.closeInside = InCloseBox(x, y);
      DrawCloseBox(dialog.closeInside);
    }
  } else {
    dialog.wasDown = false;
    if (dialog.closeArmed) {
      dialog.closeArmed = false;
      DrawCloseBox(false);
      if (dialog.closeInside) PushKey(KEY_ESC);
    }
    if (dialog.pressedItem != -1) {
      const int pressed = dialog.pressedItem;
      dialog.pressedItem = -1;
      if (item == pressed) ChooseListed(item);
    }
  }
  if (item != dialog.highlighted) {
    if (dialog.highlighted != -1) RecolourCell(dialog.highlighted, 15);
    if (item != -1) RecolourCell(item, 5);
    dialog.highlighted = item;
  }
}

// A Shift key counts as the mouse button, so typing a capital letter while
// the pointer rests on a listed name is a press and release on it. A key
// read while a press is held therefore ends that press without effect: it
// was a Shift for typing, and must not swap the typed name for a listed one
// (in "Save Circuit As" that would write over the listed file).
void ForgetPress() {
  dialog.pressedItem = -1;
  if (dialog.closeArmed) {
    dialog.closeArmed = false;
    DrawCloseBox(false);
  }
}

// Waits for a key with a blinking cursor in the cell where the next
// character goes, one pass per retrace, while the pointer works on the list.
KeyCode WaitForKey() {
  dialog.cursorChar = '_';
  int blink = BLINK_RETRACES;
  for (;;) {
    DrawInPlace(dialog.cursorChar);
    if (KeyWaiting()) {
      DrawInPlace(' ');
      ForgetPress();
      return ReadKey();
    }
    WaitRetraces(1);
    if (--blink == 0) {
      blink = BLINK_RETRACES;
      dialog.cursorChar = dialog.cursorChar == '_' ? ' ' : '_';
    }
    TrackPointer();
  }
}

bool LineHasDot() { return std::memchr(dialog.line, '.', dialog.lineLength) != nullptr; }

// Printable characters are taken while the line has room; without a full
// stop in it, only as many as leave room for the whole default extension,
// so a name is never cut into another one (".VT", ".V") to fit the result.
bool LineTakes(KeyCode key) {
  if (key < 32 || key > 126 || dialog.lineLength >= LINE_CHARS) return false;
  return key == '.' || dialog.lineLength < LINE_MAX_WITHOUT_DOT || LineHasDot();
}

// Puts `text` into the field as if typed, but only when the field takes all
// of it: a name cut short would name another file.
void PrefillLine(const char* text) {
  dialog.lineLength = 0;
  if (text == nullptr) return;
  for (const char* c = text; *c != '\0'; ++c) {
    if (!LineTakes(static_cast<uint8_t>(*c))) {
      dialog.lineLength = 0;
      return;
    }
    dialog.line[dialog.lineLength++] = *c;
  }
  ShowPointer(false);
  for (int i = 0; i < dialog.lineLength; ++i) DrawChar(static_cast<uint8_t>(dialog.line[i]));
  FlushPixels();
  ShowPointer(true);
}

// Runs the line editor, on the line as it stands, until Enter or Esc; false
// for Esc.
bool EditLine() {
  for (;;) {
    const KeyCode key = WaitForKey();
    if (key == KEY_BACKSPACE || key == KEY_LEFT) {
      if (dialog.lineLength > 0) {
        --dialog.lineLength;
        screen.penX = static_cast<int16_t>(screen.penX - 6);
      }
    } else if (key == KEY_ESC) {
      dialog.lineLength = 0;
      return false;
    } else if (key == KEY_ENTER) {
      return true;
    } else if (LineTakes(key)) {
      ShowPointer(false);
      DrawChar(key);
      FlushPixels();
      ShowPointer(true);
      dialog.line[dialog.lineLength++] = static_cast<char>(key);
    }
  }
}

}  // namespace

void AskFileName(const char* title, char result[FILE_NAME_RESULT_MAX + 1], const char* initial) {
  ListCircuitFiles();
  SortFileNames();
  DrawDialog(title);
  SetPointerShape(artwork.arrowCursor, 0, 0);
  MoveTo(TEXT_X, TEXT_Y);
  SetTextColours(0, 15);

  dialog.closeArmed = dialog.closeInside = false;
  // A mouse button or Shift held as the dialog opens (the Shift of Shift+S
  // or of a capital answer) is not a press on the list: releasing it over a
  // listed name must not choose that file.
  dialog.wasDown = ButtonsDown();
  dialog.pressedItem = dialog.highlighted = dialog.chosen = -1;
  PrefillLine(initial);
  const bool entered = EditLine();

  dialog.line[dialog.lineLength] = '\0';
  if (entered && dialog.chosen != -1 && std::strcmp(dialog.line, dialog.chosenText) == 0) {
    std::strcpy(result, dialog.realNames[dialog.chosen]);
    return;
  }
  std::memcpy(result, dialog.line, dialog.lineLength + 1);
  // The line editor leaves room for the whole extension when there is no
  // full stop; the bound only keeps the result inside its buffer regardless.
  if (!LineHasDot()) {
    int n = dialog.lineLength;
    for (int i = 0; i < EXTENSION_LENGTH && n < FILE_NAME_RESULT_MAX; ++i) result[n++] = DEFAULT_EXTENSION[i];
    result[n] = '\0';
  }
}

}  // namespace vtx
