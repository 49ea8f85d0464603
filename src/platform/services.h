// Pointer, keyboard, timing and sound services: what every other unit asks of
// the machine. The logic that is the same everywhere (the 15-key buffer, the
// nested pointer hiding, the pointer's x range) lives here, once; the machine
// itself is reached only through the Platform installed with UsePlatform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_table.h"
#include "platform/platform.h"

namespace vtx {

constexpr int KEY_BUFFER_SIZE = 15;  // keys the buffer holds; one more is dropped

// Thrown to end the program; the program's entry catches it and exits with
// `status`. Ending by exception lets tests run the program in-process.
struct ProgramEnd {
  int status;
};

struct ServicesState {
  Platform* platform;
  uint16_t keys[KEY_BUFFER_SIZE];  // scan code * 256 + ASCII, oldest first
  int keyCount;
  int hideCount;              // pointer visible when 0: every hide matched by a show
  int minX, maxX;             // pointer x range
  bool ioErrorPending;        // writing or closing the backup failed
  int beepCount;              // beeps since reset, for tests
  uint32_t refusals;          // refusals since reset (platform/refusal.h)
  char refusal[96];           // the last one's words
  const uint16_t* shape;      // installed pointer shape (32 words), nullptr none
  ScreenView* view;           // the picture whose pointer fields the services keep
};
extern ServicesState services;

void UsePlatform(Platform* platform);
Platform& CurrentPlatform();
void ResetServices();

bool PointerPresent();
void ShowPointer(bool on);
bool PointerVisible();
int PointerX();
int PointerY();
bool ButtonsDown();
void SetPointerShape(const uint16_t shape[32], int hotX, int hotY);
// The screen hands over its view once; the pointer's shape and visibility
// are written into it from then on.
void AttachPointerView(ScreenView* view);
void UpdatePointerView();
void SetPointerXRange(int minX, int maxX);
void SetPointerPosition(int x, int y);
bool KeyWaiting();
KeyCode ReadKey();
void PushKey(int code);  // scan code * 256 + ASCII code
void DiscardKeys();
void WaitRetraces(int n);
// For the main loop when a pass left nothing to do until `passes` passes
// from now unless input comes: waits as WaitRetraces(2) that many times,
// or fewer when input arrives (until the end of the pass it came in).
// Returns the passes waited, 1 to `passes`.
int WaitPassesUnlessInput(int passes);
// The most passes to wait so when nothing is due (Platform::IdleRetracesAtMost).
int IdlePassesAtMost();
void Beep();
void SetDisplayMode(int mode);
// The text the platform shows around the picture (the window title).
void ShowTitle(std::string_view text);
// What must stay in sight where the title is not (Platform::ShowCues).
void ShowCues(std::string_view file, std::string_view notice);
// A save's contents, complete in `written`, are about to replace `path`:
// true when the machine has kept them (Platform::KeepBeforeReplacing).
bool KeepBeforeReplacing(const std::string& path, const std::string& written);
// A file to open, asked for from outside the program (Platform::FileToOpenWaiting).
bool FileToOpenWaiting();
std::string TakeFileToOpen(bool wanted);
[[noreturn]] void FatalMessage(std::string_view text);
// Ends the program: status 3 with the I/O error line when the backup failed.
[[noreturn]] void EndProgram();

// A termination signal only sets a flag; the next poll saves the backup and
// ends the program (the handler itself does nothing unsafe).
void RequestTermination();
using TerminationHandler = void (*)();
void SetTerminationHandler(TerminationHandler handler);
// The display went away under the program (its X server ended, an ssh -X
// link dropped). That is a termination like SIGTERM, but the machine cannot
// wait for the next poll: the termination runs at once, and this returns
// the status the program ends with, which the platform then ends the
// process with itself. 1 before the program has a circuit to keep.
int TerminateForLostDisplay();

}  // namespace vtx
