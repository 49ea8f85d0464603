// The whole program, in-process, driven by an input script made from the
// fuzzer's bytes: pointer moves (anywhere, onto menu titles and items, onto
// the pins and bodies of objects that exist at that moment), presses, Shift,
// waits, every key of the key table and typing in dialogs and labels. After
// every step the circuit invariants are checked. A hang shows as a fuzzer
// timeout: the headless machine only lets time pass while the program polls,
// and once the script is used up (plus a short grace) it throws
// ScriptExhausted, so a program that still polls always comes back here.
//
// The program runs in a scratch folder of its own, which is emptied before
// every input, so the files it saves, backs up and prints stay there. Typed
// names cannot hold '/', so no saved name leaves that folder.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/circuit_file.h"
#include "model/circuit.h"
#include "platform/headless.h"
#include "platform/services.h"
#include "shell/startup.h"

namespace {

using namespace vtx;

constexpr size_t MAX_OPERATIONS = 200;  // each becomes one or two steps plus a check
constexpr int GRACE_RETRACES = 30;

// Every key the dispatcher binds, and a few it does not (k, Tab, LF, F3,
// Page Up, y, z, 1, 255), which must only beep.
constexpr int KEY_TABLE[] = {
    KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, 'p', 'P', 'h', 'H', KEY_F1, '?', KEY_F2, 's', 'S', 'l', 'L',
    'i', 'I', KEY_INSERT, 'K', 'a', 'A', 'o', 'O', 'n', 'N', 'b', 'B', 'd', 'D', 'r', 'R', 'x', 'X',
    'q', 'Q', 'f', 'F', 'e', 'E', 'c', 'C', 't', 'T', '"', 'g', 'G', 'm', 'M', 'v', 'V', KEY_DELETE,
    KEY_BACKSPACE, KEY_CTRL_X, KEY_ENTER, KEY_CTRL_V, 'u', 'U', KEY_ESC, KEY_CTRL_C,
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    'k', 9, 10, -61, -73, 'y', 'z', 1, 255};
constexpr int KEY_TABLE_SIZE = sizeof KEY_TABLE / sizeof KEY_TABLE[0];

// Menu title columns (File, Edit, View, Parts, Help) of the top bar.
constexpr int TITLE_COLUMNS[] = {2, 8, 14, 20, 27};

// The example circuit every run finds in its folder, to load and insert.
const char EXAMPLE[] = "3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n";

struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

void EmptyFolder() {
  DIR* dir = opendir(".");
  if (!dir) std::abort();
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(dir);
  for (const std::string& n : names) unlink(n.c_str());
}

// The example, and a circuit two rows short of a full table, so that the
// commands meet the 500-row limit within a few steps.
constexpr int BIG_ROWS = MAX_OBJECTS - 2;

void WriteFiles() {
  std::FILE* f = std::fopen("EX.VTX", "wb");
  if (!f) std::abort();
  std::fputs(EXAMPLE, f);
  std::fclose(f);
  f = std::fopen("BIG.VTX", "wb");
  if (!f) std::abort();
  std::fprintf(f, "%d\r\n", BIG_ROWS);
  for (int i = 0; i < BIG_ROWS; ++i) {
    const int type = 1 + i % 15;  // every type but LABEL, each fed by the row before
    std::fprintf(f, "%d\t%d\t%d\t%d\t%d\t-1\r\n", type, 20 + 24 * (i % 25), 20 + 22 * (i / 25), i - 1, i - 2);
  }
  std::fclose(f);
}

// Moves the pointer onto a part of an object as it stands when the step
// runs: an input half, the body, the output pin or the selection box.
void Aim(uint8_t rowByte, uint8_t kind) {
  int x = 320, y = 240;
  if (kind % 6 == 5) {
    const SelectionBox& b = circuit.selectionBox;
    x = b.x0 + 1;
    y = b.y0 + 1;
  } else if (circuit.count > 0) {
    const CircuitObject& o = circuit.rows[rowByte % circuit.count];
    switch (kind % 6) {
      case 0: x = o.x; y = o.y + 4; break;   // upper half of the input zone
      case 1: x = o.x; y = o.y + 12; break;  // lower half
      case 2: { Point c = Centre(o); x = c.x; y = c.y; break; }
      case 3: { Point p = OutputPin(o); x = p.x; y = p.y; break; }
      default: x = o.x + 4; y = o.y + 8; break;
    }
  }
  CurrentPlatform().WarpPointer(x, y);
}

// A character a user could type into a name or a label: printable ASCII
// without '/', or a byte of the upper half.
int TypedCharacter(uint8_t b) {
  if (b >= 128) return b;
  int c = 32 + b % 95;
  return c == '/' ? '_' : c;
}

Script BuildScript(Bytes& in) {
  Script s;
  auto check = [] { fuzz::CheckCircuit(); };
  for (size_t n = 0; n < MAX_OPERATIONS && in.More(); ++n) {
    const uint8_t op = in.Next();
    switch (op % 16) {
      case 0: case 1: {  // anywhere on the screen
        const int x = in.Next() * 640 / 256, y = in.Next() * 480 / 256;
        s.Move(x, y);
        break;
      }
      case 2: {  // a small step from wherever the pointer is
        const uint8_t d = in.Next();
        const int dx = (d & 15) - 8, dy = (d >> 4) - 8;
        s.Call([dx, dy] {
          Platform& p = CurrentPlatform();
          p.WarpPointer(p.PointerX() + dx, p.PointerY() + dy);
        });
        break;
      }
      case 3: s.Down(); break;
      case 4: s.Up(); break;
      case 5: s.Down().Up(); break;
      case 6: s.ShiftDown(); break;
      case 7: s.ShiftUp(); break;
      case 8: case 9: case 10: s.Key(KEY_TABLE[in.Next() % KEY_TABLE_SIZE]); break;
      case 11: s.Key(TypedCharacter(in.Next())); break;
      case 12: s.Wait(in.Next() % 40); break;
      case 13: {
        const uint8_t row = in.Next(), kind = in.Next();
        s.Call([row, kind] { Aim(row, kind); });
        break;
      }
      case 14: {  // onto a menu title, or down onto one of its items
        const uint8_t m = in.Next();
        if (m < 128)
          s.Move(6 * TITLE_COLUMNS[m % 5] + 6, 5);
        else
          s.Call([m] {
            Platform& p = CurrentPlatform();
            p.WarpPointer(p.PointerX(), 12 * (1 + m % 16) + 8);
          });
        break;
      }
      case 15: {  // a short typed text, as a file name or a label
        const uint8_t length = in.Next() % 12;
        for (int i = 0; i < length; ++i) s.Key(TypedCharacter(in.Next()));
        break;
      }
    }
    s.Call(check);
  }
  return s;
}

// The command lines the program may be started with.
std::vector<std::string> Arguments(uint8_t choice) {
  switch (choice % 8) {
    case 1: return {"EX"};
    case 2: return {"ex.vtx"};
    case 3: return {"MISSING"};
    case 4: return {"..", "EX.VTX"};
    case 5: return {"E", "X"};
    case 6: return {std::string(140, 'e')};
    case 7: return {(choice & 8) ? "BIG" : "|touch PWNED"};
    default: return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string executable;
  if (executable.empty()) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) std::abort();
    executable.assign(buf, static_cast<size_t>(n));
    unsetenv("VOLTARIX_PRINTER");  // print jobs become files in the scratch folder
    fuzz::LoadArtworkOnce();       // fails loudly here if the artwork is missing
    if (chdir(fuzz::ScratchDirectory().c_str()) != 0) std::abort();
  }
  EmptyFolder();
  WriteFiles();

  Bytes in{data, size};
  std::vector<std::string> args = Arguments(in.Next());
  args.insert(args.begin(), executable);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());

  HeadlessPlatform platform(BuildScript(in), GRACE_RETRACES);
  platform.echoBeeps = false;
  platform.echoConsole = false;
  int status = -1;
  try {
    status = RunProgram(static_cast<int>(argv.size()), argv.data(), platform);
  } catch (const ScriptExhausted&) {
    // The script ran out while the program was still running: a normal end here.
  }
  fuzz::CheckCircuit();
  // VOLTARIX_FUZZ_TRACE=1 shows what an input did (for writing seeds).
  static const bool trace = std::getenv("VOLTARIX_FUZZ_TRACE") != nullptr;
  if (trace) {
    std::fprintf(stderr, "status %d, %d beeps, %d rows:", status, platform.beeps, circuit.count);
    for (int i = 0; i < circuit.count; ++i)
      std::fprintf(stderr, " [%d %d,%d %d %d]", circuit.rows[i].type, circuit.rows[i].x, circuit.rows[i].y,
                   circuit.rows[i].inputA, circuit.rows[i].inputB);
    std::fprintf(stderr, "\nfiles:");
    if (DIR* dir = opendir(".")) {
      while (dirent* e = readdir(dir)) std::fprintf(stderr, " %s", e->d_name);
      closedir(dir);
    }
    std::fprintf(stderr, "\n");
  }
  if (status == 0) {
    // Every exit writes the backup, and it holds the circuit as it was.
    std::FILE* f = std::fopen("_BACKUP_.VTX", "rb");
    if (!f) fuzz::Broken("exit without _BACKUP_.VTX", -1);
    const int16_t count = ReadNumber(f);
    std::fclose(f);
    if (count != circuit.count) fuzz::Broken("_BACKUP_.VTX count differs from the circuit", -1);
  } else if (status != -1) {
    fuzz::Broken("exit status other than 0 with a writable folder", status);
  }
  if (access("PWNED", F_OK) == 0) fuzz::Broken("a file name was run as a command", -1);
  UsePlatform(nullptr);
  return 0;
}
