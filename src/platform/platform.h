// The machine below the pointer, keyboard, timing and sound services.
//
// Everything above this interface is the same on every machine: the keyboard
// buffer, the nested pointer hiding, the pointer's x range and the two screen
// pages live in the services (platform/services.h) and the display. A platform
// only moves events in and pictures out. Three exist: the SDL2 desktop window,
// the scripted headless runner, and the browser.
//
// No SDL (or other library) type or key code appears here: events are
// converted to program KeyCodes and 640x480 positions inside each platform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vtx {

// The picture: 640x480 pixels, x to the right from 0, y downward from 0.
constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;

// What the platform shows: filled in by the display and the services, read by
// the platform whenever it presents. `version` grows whenever anything visible
// changes (the shown page's pixels, the page flip, the colours, the pointer's
// shape or visibility), so a platform presents only when it differs from the
// version it presented last.
struct ScreenView {
  const uint8_t* shownPage = nullptr;  // SCREEN_WIDTH*SCREEN_HEIGHT page values 0..3, row by row
  uint32_t colours[4] = {};            // 0xRRGGBB shown for page values 0..3
  uint16_t cursorMasks[32] = {};       // screen mask rows 0..15, then cursor mask rows
  int hotX = 0, hotY = 0;              // hot spot inside the 16x16 shape
  bool pointerVisible = false;
  // The pointer's range as the program applies it: a platform that pictures
  // the pointer itself shows it where the program sees it.
  int pointerMinX = 0, pointerMaxX = SCREEN_WIDTH - 1;
  uint32_t version = 0;
  // The version at which each row of the shown page last changed (a pixel
  // written there; every row at a flip): a platform that keeps the picture
  // looks again only at the rows whose version is not the one it took in.
  // The colours and the pointer do not count here.
  uint32_t rowVersions[SCREEN_HEIGHT] = {};
  // For text the platform shows beside the picture, or for a moment over it
  // (a desktop in full screen, where the window's title is not seen): the
  // program's font, each character's GLYPH_ROWS rows with bit 5 the leftmost
  // of its 6 columns (all 0 until the artwork is loaded), and the strip of
  // the picture such text may cover, columns [noticeLeft, noticeRight) of the
  // rows from noticeTop, where ink on paper reads as page values 0 on 3.
  static constexpr int GLYPH_COLUMNS = 6, GLYPH_ROWS = 12;
  uint8_t glyphRows[256][GLYPH_ROWS] = {};
  int noticeLeft = 0, noticeRight = 0, noticeTop = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Start-up, once, before the display mode is set: false when there is no
  // pointing device (the program then ends with a message).
  virtual bool PointerPresent() = 0;
  // 18 opens the 640x480 screen, 3 returns to text (the program is ending).
  virtual void SetDisplayMode(int mode) = 0;
  // The view to present; set once by the display before anything is drawn.
  virtual void AttachView(const ScreenView* view) = 0;

  // Brings in pending events. Called by every service that reads input
  // without waiting for a retrace, so a polling loop runs through here: the
  // headless platform lets time pass every 64 calls, the desktop may block
  // briefly (about a millisecond) so that no loop burns a core.
  virtual void Poll() = 0;
  // The pointer's hot spot in screen pixels, as last moved by the user or by
  // WarpPointer (the services apply the x range and clamp).
  virtual int PointerX() = 0;
  virtual int PointerY() = 0;
  // A mouse button (left or right) or a Shift key is held. A press that came
  // and went between two calls must still be seen by one call.
  virtual bool ButtonsHeld() = 0;
  // Moves the pointer (start-up, arrow keys).
  virtual void WarpPointer(int x, int y) = 0;
  // The next key typed since the last call as a KeyCode (character code
  // 1..255, or the negated PC scan code of a key without one), 0 for none.
  virtual int TakeKey() = 0;

  // Returns at the start of the next display retrace (1/60 s apart).
  virtual void WaitRetrace() = 0;
  // As WaitRetrace `retraces` times in a row, for a program with nothing to
  // do until then; a machine that can sleep that long wakes sooner, at the
  // start of the retrace after input (any event) arrived. Returns how many
  // retraces passed, 1 to `retraces`.
  virtual int WaitRetracesUnlessInput(int) {
    WaitRetrace();
    return 1;
  }
  // The most retraces a program with nothing due at all sleeps through at
  // once: a termination signal, which it sees only awake, waits at most
  // this long for its backup. A machine without signals (the browser) can
  // sleep far longer.
  virtual int IdleRetracesAtMost() const { return 30; }
  // A ~398 Hz tone of one 55 ms tick; returns when it has ended.
  virtual void Beep() = 0;
  // Text for the console (fatal messages, the I/O error line at the end).
  virtual void ConsoleWrite(std::string_view text) = 0;
  // What the program's window holds, for the desktop around it (the window
  // title, the browser page's title); nothing inside the picture.
  virtual void ShowTitle(std::string_view) {}
  // What must stay in sight where the title is not (a full screen, the
  // browser page's status line), told as often as the title, with the same
  // facts: the file and its unsaved mark as the title begins with them
  // ("ADDER.VTX*", "new circuit*"; empty when there is neither), and the
  // notice of the moment, for a few seconds (where a print job went, why a
  // command was refused; empty when there is none).
  virtual void ShowCues(std::string_view /*file*/, std::string_view /*notice*/) {}

  // A save's new contents are complete in the file `written`, which is
  // about to be renamed to `path`: a machine that keeps its files somewhere
  // else as well (the browser, in IndexedDB) stores them there under `path`
  // now and says whether that worked. The save goes on only then, so one
  // that could not be kept leaves the old file, and the changed mark, as
  // they were.
  virtual bool KeepBeforeReplacing(std::string_view /*path*/, std::string_view /*written*/) { return true; }

  // A circuit file the user asked, from outside the program, to open (the
  // browser: a share link pasted into the open page). The program first
  // asks about unsaved changes, then takes the request: TakeFileToOpen(true)
  // gives the name to load ("" for none), TakeFileToOpen(false) drops it.
  virtual bool FileToOpenWaiting() { return false; }
  virtual std::string TakeFileToOpen(bool /*wanted*/) { return {}; }
};

}  // namespace vtx
