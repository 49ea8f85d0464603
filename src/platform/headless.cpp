/*
 * Runs the program without a screen, driven by a Script whose steps are built by chained calls or
 * parsed from text one per line. Time is counted in retraces. WaitRetrace advances one, and Poll
 * advances one every 64 calls. Each advance runs the steps now due, spaced two retraces apart or
 * by a wait's count. After the last step a grace period runs, then ScriptExhausted ends the run.
 * Keys queue for TakeKey, beeps and console text are counted or kept, and snapshots compose the
 * view into PNG files.
 */
#include "platform/headless.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/cp437.h"
#include "platform/png_writer.h"

namespace vtx {

Script& Script::Move(int x, int y) {
  steps.push_back({ScriptStep::MOVE, x, y, {}, {}});
  return *this;
}
Script& Script::Down() {
  steps.push_back({ScriptStep::DOWN, 0, 0, {}, {}});
  return *this;
}
Script& Script::Up() {
  steps.push_back({ScriptStep::UP, 0, 0, {}, {}});
  return *this;
}
Script& Script::ShiftDown() {
  steps.push_back({ScriptStep::SHIFT_DOWN, 0, 0, {}, {}});
  return *this;
}
Script& Script::ShiftUp() {
  steps.push_back({ScriptStep::SHIFT_UP, 0, 0, {}, {}});
  return *this;
}
Script& Script::Key(int code) {
  steps.push_back({ScriptStep::KEY, code, 0, {}, {}});
  return *this;
}
Script& Script::Type(const std::string& text) {
  // Each byte becomes one key code, read as unsigned so codes 128..255 stay positive; negative
  // codes are kept for scan codes.
  for (unsigned char c : text) Key(c);
  return *this;
}
Script& Script::Wait(int retraces) {
  steps.push_back({ScriptStep::WAIT, retraces, 0, {}, {}});
  return *this;
}
Script& Script::Snapshot(const std::string& file) {
  steps.push_back({ScriptStep::SNAPSHOT, 0, 0, file, {}});
  return *this;
}
Script& Script::Call(std::function<void()> fn) {
  steps.push_back({ScriptStep::CALL, 0, 0, {}, std::move(fn)});
  return *this;
}
// Down and Up are separate steps, so the button stays held for the two retraces between them.
Script& Script::Click(int x, int y) { return Move(x, y).Down().Up(); }

namespace {
// The keys that typing `text` (UTF-8) gives, as the desktop turns typed
// characters into code page 437: ASCII as it is, every other character as
// its code page 437 code. False for bytes that are not UTF-8 and for
// characters code page 437 lacks.
bool TypedKeys(const std::string& text, std::string& keys) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      keys += text[i++];
      continue;
    }
    // A run of non-ASCII bytes is counted in characters by its lead bytes (those not of the form
    // 10xxxxxx). If the conversion gives fewer codes than that, some character was dropped.
    size_t end = i, characters = 0;
    for (; end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80; ++end)
      if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) ++characters;
    const std::string codes = Utf8ToCp437(std::string_view(text).substr(i, end - i));
    // A run that begins with a continuation byte is refused even when the counts agree.
    if (codes.size() != characters || (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) return false;
    keys += codes;
    i = end;
  }
  return true;
}

bool ParseInt(const std::string& word, int& out) {
  if (word.empty()) return false;
  size_t i = word[0] == '-' ? 1 : 0;
  // Seven characters at most, so std::stoi cannot overflow: the range is -999999..9999999. A lone
  // '-' is refused.
  if (i == word.size() || word.size() > 7) return false;
  for (size_t k = i; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return false;
  out = std::stoi(word);
  return true;
}
}  // namespace

bool Script::Parse(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // `number` is 1-based. Steps from lines before a failing line stay in the script.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank lines and lines whose first non-blank is '#' are skipped but still counted.
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (verb == "type") {
      // The rest of the line after one separating blank, typed as it stands.
      std::string rest = line.substr(start + 4);
      // start + 4 skips the verb, which reads as "type" only when a blank or the line's end
      // follows it. Only one blank is removed, so further blanks are typed as spaces.
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
      if (rest.empty()) return fail("type needs text");
      std::string keys;
      if (!TypedKeys(rest, keys)) return fail("type needs UTF-8 text of characters that code page 437 has");
      Type(keys);
    } else if (verb == "move") {
      int x, y;
      if (args.size() != 2 || !ParseInt(args[0], x) || !ParseInt(args[1], y))
        return fail("move needs two numbers X Y");
      Move(x, y);
    } else if (verb == "down" || verb == "up") {
      if (!args.empty()) return fail(verb + " takes nothing after it");
      verb == "down" ? Down() : Up();
    } else if (verb == "shift") {
      if (args.size() != 1 || (args[0] != "down" && args[0] != "up"))
        return fail("shift needs down or up");
      args[0] == "down" ? ShiftDown() : ShiftUp();
    } else if (verb == "key") {
      int code;
      // A code of 0 would be indistinguishable from TakeKey's 0 for an empty queue.
      if (args.size() != 1 || !ParseInt(args[0], code) || code == 0 || code < -255 || code > 255)
        return fail("key needs one key code (1..255, or -1..-255 for a scan code)");
      Key(code);
    } else if (verb == "wait") {
      int n;
      if (args.size() != 1 || !ParseInt(args[0], n) || n < 0) return fail("wait needs a number of retraces");
      Wait(n);
    } else if (verb == "snapshot") {
      // start + 8 skips the verb. The name is the rest after leading blanks, so it may contain
      // spaces.
      std::string rest = line.substr(start + 8);
      size_t f = rest.find_first_not_of(" \t");
      if (f == std::string::npos) return fail("snapshot needs a file name");
      Snapshot(rest.substr(f));
    } else {
      return fail("unknown step '" + verb + "'");
    }
  }
  return true;
}

HeadlessPlatform::HeadlessPlatform(Script s, int graceRetraces) : script(std::move(s)), grace(graceRetraces) {
  // With no steps, the run ends once the grace retraces have passed.
  if (script.steps.empty()) endAt = grace;
  // A script names its pictures from where it was started; the program may
  // move to the folder of the circuit it opens.
  char here[PATH_MAX];
  // If getcwd fails, startFolder stays empty and snapshot names are used as written.
  if (getcwd(here, sizeof here)) startFolder = here;
}

void HeadlessPlatform::Poll() {
  // A program that polls without calling WaitRetrace still moves the script on: every 64th poll
  // counts as one retrace.
  if (++polls >= 64) {
    polls = 0;
    Advance(1);
  }
}

int HeadlessPlatform::TakeKey() {
  if (keys.empty()) return 0;
  // Keys come out in the order their steps queued them.
  int k = keys.front();
  keys.erase(keys.begin());
  return k;
}

void HeadlessPlatform::WaitRetrace() {
  polls = 0;
  Advance(1);
}

void HeadlessPlatform::Beep() {
  ++beeps;
  if (echoBeeps) std::fputs("beep\n", stderr);
}

void HeadlessPlatform::ConsoleWrite(std::string_view text) {
  console += text;
  if (echoConsole) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void HeadlessPlatform::Advance(int retraces) {
  now += retraces;
  RunDueSteps();
  // The test is strict. With endAt = N + grace set when the last step ran at N, retraces
  // N+1..N+grace run normally and the throw comes at N+grace+1.
  if (endAt >= 0 && now > endAt) throw ScriptExhausted{};
}

void HeadlessPlatform::RunDueSteps() {
  while (next < script.steps.size() && now >= due) {
    const ScriptStep& s = script.steps[next++];
    switch (s.kind) {
      case ScriptStep::MOVE: x = s.a; y = s.b; break;
      case ScriptStep::DOWN: mouseDown = true; break;
      case ScriptStep::UP: mouseDown = false; break;
      case ScriptStep::SHIFT_DOWN: shiftDown = true; break;
      case ScriptStep::SHIFT_UP: shiftDown = false; break;
      case ScriptStep::KEY: keys.push_back(s.a); break;
      case ScriptStep::WAIT: break;
      case ScriptStep::SNAPSHOT:
        if (view) {
          std::vector<uint32_t> rgb(SCREEN_WIDTH * SCREEN_HEIGHT);
          // Where the program sees the pointer: a script may move it past
          // the range the program keeps it in.
          const int px = std::clamp(x, view->pointerMinX, view->pointerMaxX);
          // A snapshot is skipped when no view is attached.
          const int py = std::clamp(y, 0, SCREEN_HEIGHT - 1);
          ComposeFrame(*view, px, py, rgb.data());
          // Absolute names are used as given; other names go under the folder the run started in,
          // not the program's current one.
          const std::string file = s.file[0] == '/' || startFolder.empty() ? s.file : startFolder + "/" + s.file;
          // A failed write is only reported, and the script goes on.
          if (!WritePng(file, rgb.data(), SCREEN_WIDTH, SCREEN_HEIGHT))
            std::cerr << "snapshot: cannot write " << s.file << "\n";
        }
        break;
      case ScriptStep::CALL: s.call(); break;
    }
    // For example, a Click with due at 10 runs move at 10, down at 12 and up at 14. A wait of 0
    // leaves the next step due in the same retrace, so this loop runs it at once.
    due += s.kind == ScriptStep::WAIT ? s.a : 2;
    if (next == script.steps.size()) endAt = now + grace;
  }
}

}  // namespace vtx
