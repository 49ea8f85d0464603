// The browser machine: the 640x480 screen drawn into a <canvas> (the page
// shows it at any size, kept sharp; only the rectangle that changed goes to
// the page), the program's own pointer drawn over it, keys turned into
// KeyCodes exactly as on the desktop, a steady 60 Hz retrace clock and the
// beep through Web Audio.
//
// The program keeps its blocking loops: the build uses Asyncify, so waiting
// for a retrace (and, in a loop that polls without waiting, every poll past
// the first few of a retrace) sleeps and hands the browser its turn. Input
// arrives only then, through callbacks that do nothing but record it and
// wake a program that sleeps until input.
//
// Only the html5 callbacks and the page's script (web/voltarix_pre.js) know
// about the browser; what they call here is plain C++.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compose.h"
#include "platform/core_platform.h"
#include "platform/key_table.h"

namespace vtx {

class WebPlatform : public CorePlatform {
 public:
  WebPlatform();
  ~WebPlatform() override;

  // What the browser's callbacks report (positions in screen pixels, not
  // yet clamped). A move that comes after a press the program has not
  // looked at yet waits until it has: the press belongs where it was made,
  // also when a finger presses and moves on at once.
  void PointerMoved(int nx, int ny);
  void MouseButton(int button, bool down);  // 0 left, 2 right
  bool MouseHeld() const { return input.MouseHeld(); }
  // True when the browser must not act on the key as well.
  bool KeyDown(std::string_view code, std::string_view key, unsigned modifiers, bool repeat);
  void KeyUp(std::string_view code);
  // The picture lost the keyboard (Shift releases will not arrive) or the
  // page lost the mouse (neither will button releases).
  void KeyboardLost();
  void EverythingLost();

  // 18 shows the canvas and starts taking input; 3 stops (the program is ending).
  void SetDisplayMode(int mode) override;
  bool ButtonsHeld() override;
  void Poll() override;
  // Sleeps without waking for every retrace: until the last one, or until
  // the page hands over input (or a file to open), whichever comes first.
  int WaitRetracesUnlessInput(int retraces) override;
  // No signal reaches the page: with nothing due the program sleeps until
  // input comes, waking every ten seconds all the same.
  int IdleRetracesAtMost() const override { return 10 * RETRACES_PER_SECOND; }
  // The browser cannot move the user's pointer: the program's pointer moves,
  // and the next movement of the mouse takes it back to the mouse.
  void WarpPointer(int nx, int ny) override;
  void ConsoleWrite(std::string_view text) override;
  // The page's title (document.title, or the page's own Module.voltarix.title).
  void ShowTitle(std::string_view text) override;
  // The file with its unsaved mark and the notice of the moment (why a
  // command was refused, where a print job went), for the page's status
  // line: handed to Module.voltarix.cues(file, notice) when they change and
  // the page has that function.
  void ShowCues(std::string_view file, std::string_view notice) override;
  // The save is stored in IndexedDB under `path` before it replaces the
  // file; the program waits (sleeping) until that transaction completed.
  bool KeepBeforeReplacing(std::string_view path, std::string_view written) override;
  // A share link pasted into the open page (the page's share.js).
  bool FileToOpenWaiting() override;
  std::string TakeFileToOpen(bool wanted) override;

  // Time the program spent working (not sleeping), of it the time spent
  // showing frames, and how often it slept until a retrace or a tone's end,
  // for the page's measurements.
  double BusyMs() const { return busyMs; }
  double PresentMs() const { return static_cast<double>(PresentNs()) / 1e6; }
  uint32_t Sleeps() const { return sleeps; }
  int64_t RetraceNow() const { return Retrace(); }

 private:
  int64_t Now() const override;
  void SleepUntil(int64_t ns) override;
  void RetraceBegan(int64_t index) override;
  void StartTone() override;
  bool Showing() const override { return shown; }
  void Show() override;
  // Between retraces, every so often: the page looks at the circuit folder
  // (saves, print jobs) and keeps IndexedDB up to date.
  void LookAtFolderIfDue();
  void LookAtFolderNow();
  static void TraceLine(void* self, const char* line);

  // Where the pointer moved since a press the program has not seen yet.
  void ShowHeldBackMove();
  // Input came: counted, and a program asleep until input wakes (a file to
  // open from the page wakes it from the page's side).
  void Wake();

  bool shown = false;  // display mode 18
  uint64_t inputs = 0;  // input handed over so far (each wakes the program)
  bool pressUnseen = false;
  bool moveHeldBack = false;
  int heldBackX = 0, heldBackY = 0;
  std::string title;
  std::string cues = std::string(1, '\0');  // file, NUL, notice, as last handed over
  // The picture the page shows, as page values, and in its colours as the
  // canvas takes them (R, G, B, A bytes): the page reads the rectangle that
  // changed, or all of it when it must draw again, from `canvasPixels`.
  ShownPicture picture;
  uint32_t shownColours[4] = {};
  std::vector<uint32_t> canvasPixels = std::vector<uint32_t>(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);

  int64_t folderLookedAt = -1;  // retrace of the last look at the folder
  uint64_t inputsAtSleepLook = ~uint64_t{0};  // `inputs` at the last look before a sleep
  bool tracing = false;
  double awakeSinceMs = 0;  // when the last sleep ended
  double busyMs = 0;
  uint32_t sleeps = 0;
};

}  // namespace vtx
