// The scripted headless machine: no window, no sound, no waiting in real
// time. Input comes from a script of steps; time is counted in retraces.
//
//   move X Y | down | up | shift down | shift up | key CODE | type TEXT |
//   wait N   | snapshot FILE
//
// Step k+1 happens two retraces (one main-loop pass) after step k; after
// `wait N` the next step comes N retraces later instead. A loop that polls
// without waiting still lets time pass: every 64 polls count as one retrace.
// When the script is used up the program has 120 more retraces to end.
// A relative snapshot name is taken from the folder the machine was made in
// (where the program was started), wherever the program moves.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vtx {

// Thrown when the script is used up and the grace period has passed.
struct ScriptExhausted {};

struct ScriptStep {
  enum Kind { MOVE, DOWN, UP, SHIFT_DOWN, SHIFT_UP, KEY, WAIT, SNAPSHOT, CALL } kind;
  int a = 0, b = 0;                  // MOVE x y; KEY code; WAIT n
  std::string file;                  // SNAPSHOT
  std::function<void()> call;        // CALL: a test looks at the state at that moment
};

// A script built in C++ (tests) or parsed from text (the program).
class Script {
 public:
  Script& Move(int x, int y);
  Script& Down();
  Script& Up();
  Script& ShiftDown();
  Script& ShiftUp();
  Script& Key(int code);
  Script& Type(const std::string& text);  // one key step per character
  Script& Wait(int retraces);
  Script& Snapshot(const std::string& file);
  Script& Call(std::function<void()> fn);
  Script& Click(int x, int y);  // move, down, up

  // Parses script text; false with `error` = "line N: what is wrong".
  bool Parse(const std::string& text, std::string& error);

  std::vector<ScriptStep> steps;
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(Script script, int graceRetraces = 120);

  bool PointerPresent() override { return true; }
  void SetDisplayMode(int mode) override { displayMode = mode; }
  void AttachView(const ScreenView* v) override { view = v; }
  void Poll() override;
  int PointerX() override { return x; }
  int PointerY() override { return y; }
  bool ButtonsHeld() override { return mouseDown || shiftDown; }
  void WarpPointer(int nx, int ny) override { x = nx; y = ny; }
  int TakeKey() override;
  void WaitRetrace() override;
  void Beep() override;
  void ConsoleWrite(std::string_view text) override;
  void ShowTitle(std::string_view text) override { title = text; }

  // Retraces counted since the start.
  int64_t Now() const { return now; }
  bool ScriptDone() const { return next >= script.steps.size(); }
  size_t StepsRun() const { return next; }

  int displayMode = 0;
  int beeps = 0;
  std::string console;          // everything written to the console
  std::string title = "Voltarix";  // the title last shown
  bool echoBeeps = true;        // "beep" lines on standard error
  bool echoConsole = true;      // console text on standard output

 private:
  void Advance(int retraces);
  void RunDueSteps();

  Script script;
  size_t next = 0;
  int64_t now = 0;
  int64_t due = 2;              // when the next step happens
  int64_t endAt = -1;           // deadline after the script is used up
  int grace;
  int polls = 0;
  int x = 0, y = 0;
  bool mouseDown = false, shiftDown = false;
  std::vector<int> keys;
  const ScreenView* view = nullptr;
  std::string startFolder;      // where relative snapshot names are taken from
};

}  // namespace vtx
