// Pointer, keyboard, timing and sound services: what every other unit asks of
// the machine. The logic that is the same everywhere (the 15-key buffer, the
// nested pointer hiding, the pointer's x range) lives here, once; the machine
// itself is reached only through the Platform installed with UsePlatform.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace vtx {

using KeyCode = int16_t;

// Key codes the program compares against.
constexpr KeyCode KEY_ENTER = 13, KEY_ESC = 27, KEY_BACKSPACE = 8, KEY_CTRL_C = 3,
                  KEY_CTRL_S = 19, KEY_CTRL_V = 22, KEY_CTRL_X = 24, KEY_CTRL_Y = 25, KEY_CTRL_Z = 26,
                  KEY_F1 = -59, KEY_F2 = -60,
                  KEY_UP = -72, KEY_LEFT = -75, KEY_RIGHT = -77, KEY_DOWN = -80,
                  KEY_INSERT = -82, KEY_DELETE = -83;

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
  const uint16_t* shape;      // installed pointer shape (32 words), nullptr none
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
void SetPointerXRange(int minX, int maxX);
void SetPointerPosition(int x, int y);
bool KeyWaiting();
KeyCode ReadKey();
void PushKey(int code);  // scan code * 256 + ASCII code
void DiscardKeys();
void WaitRetraces(int n);
void Beep();
void SetPaletteRegisters(const uint8_t values[17]);
void SetDisplayMode(int mode);
[[noreturn]] void FatalMessage(std::string_view text);
// Ends the program: status 3 with the I/O error line when the backup failed.
[[noreturn]] void EndProgram();

// A termination signal only sets a flag; the next poll saves the backup and
// ends the program (the handler itself does nothing unsafe).
void RequestTermination();
using TerminationHandler = void (*)();
void SetTerminationHandler(TerminationHandler handler);

}  // namespace vtx
