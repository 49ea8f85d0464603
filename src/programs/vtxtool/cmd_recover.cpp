// vtxtool recover: the work the recovery journal keeps, as circuit files.
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <ctime>

#include "io/circuit_file.h"
#include "io/journal.h"
#include "model/circuit.h"
#include "vtxtool.h"

namespace vtx::tool {

namespace {
const char* const HELP =
    "usage: vtxtool recover --list\n"
    "       vtxtool recover ID [--step K] [-o OUT.VTX]\n"
    "\n"
    "Every version of a circuit that Ctrl+Z can step back to is also kept in the\n"
    "recovery journal ($XDG_STATE_HOME/voltarix/journal.sqlite, or\n"
    "~/.local/state/voltarix/journal.sqlite), so that work is never lost to a\n"
    "crash, a kill or a power cut. The program offers a stopped session's work\n"
    "when it next starts; this command gets at every session kept.\n"
    "\n"
    "  --list      one line per session, newest first, fields separated by TAB:\n"
    "              ID, state, when it stopped (or last wrote), the folder it\n"
    "              worked in, the file name, its parts and its steps. States:\n"
    "              running (its program is running), stopped (its program\n"
    "              ended without ending the session: a crash or a kill; the\n"
    "              program offers it at the next start when it has changes\n"
    "              that were not saved), unsaved (its program ended with\n"
    "              changes not saved: kept 14 days, not offered), and\n"
    "              elsewhere:HOST (a session of another computer).\n"
    "  ID          writes that session's circuit as it was on screen when it\n"
    "              stopped\n"
    "  --step K    writes its K-th version instead, counted from 1, the oldest\n"
    "              kept in its history\n"
    "  -o OUT.VTX  write to OUT.VTX instead of standard output\n"
    "\n"
    "Exit status: 0 done, 2 bad usage, no such session, or a journal that\n"
    "cannot be read.\n";

// Turns a journal time in seconds into local time as YYYY-MM-DD HH:MM, sixteen characters, well
// inside the 32-byte buffer.
std::string When(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Prints the sessions in the order JournalSessions gives them, one tab-separated line each; a
// missing journal prints nothing and still succeeds.
int List() {
  std::string error;
  if (!OpenJournalForReading(error)) {
    // No journal yet is no session yet; a journal that cannot be read is an error.
    if (error.rfind("no journal", 0) == 0) return STATUS_OK;
    throw Failure{STATUS_BAD_INPUT, "vtxtool recover: " + error};
  }
  for (const JournalSession& s : JournalSessions()) {
    std::string state = JournalStateName(s.state);
    // Only a session of another computer carries its host, shown as elsewhere:HOST.
    if (s.state == JournalSession::State::ELSEWHERE) state += ":" + s.host;
    std::string steps = std::to_string(s.steps) + (s.steps == 1 ? " step" : " steps");
    // The position is shown only when the session is not at its newest version: 5 steps with
    // present 3 prints "5 steps (at 3)".
    if (s.present != s.steps) steps += " (at " + std::to_string(s.present) + ")";
    // A file name that is empty or starts with '.' means the circuit has none, printed as (no
    // name).
    std::printf("%lld\t%s\t%s\t%s\t%s\t%d %s\t%s\n", static_cast<long long>(s.id), state.c_str(), When(s.stoppedAt).c_str(),
                s.folder.c_str(), s.fileName.empty() || s.fileName[0] == '.' ? "(no name)" : s.fileName.c_str(), s.parts,
                s.parts == 1 ? "part" : "parts", steps.c_str());
  }
  return STATUS_OK;
}
}  // namespace

// Either lists the sessions or loads one session's chosen version into the circuit and writes it
// out as circuit file text.
int RecoverCommand(const std::vector<std::string>& args) {
  Options options("recover", {{"--list", false}, {"--step", true}, {"-o", true}, {"--output", true}}, args);
  if (options.Help()) {
    std::fputs(HELP, stdout);
    return STATUS_OK;
  }
  if (options.Has("--list")) {
    // --list refuses any session number, --step or output option beside it.
    if (!options.Positionals().empty() || options.Has("--step") || options.Has("-o") || options.Has("--output"))
      options.Usage("--list takes nothing else");
    return List();
  }
  if (options.Positionals().empty()) options.Usage("no session given (vtxtool recover --list shows them)");
  if (options.Positionals().size() > 1) options.Usage("one session at a time");
  const std::string& idText = options.Positionals()[0];
  char* end = nullptr;
  // The end pointer must reach the string's end, so "12x" is refused; the empty check is needed
  // because strtoll leaves an empty string's end at its terminator, and zero or negative numbers
  // are refused too.
  const long long id = std::strtoll(idText.c_str(), &end, 10);
  if (idText.empty() || *end != '\0' || id <= 0) options.Usage("a session is a number from --list, not \"" + idText + "\"");
  // Checked before the journal is read: a target that can never be written
  // is refused at once.
  const std::optional<OutputFile> file = OptionalOutput(options, "recover", {});

  std::string error;
  JournalHistory history;
  if (!OpenJournalForReading(error) || !ReadJournalSession(id, history, error))
    throw Failure{STATUS_BAD_INPUT, "vtxtool recover: " + error};
  const int steps = static_cast<int>(history.versions.size());
  // present counts from 0 and --step from 1, so the default is the present version: with present 4
  // of 6 versions, the default step is 5, which index 4 below reads.
  const long long step = options.Number("--step", history.present + 1, 1, steps);
  const UndoSnapshot& version = history.versions[static_cast<size_t>(step - 1)];
  // Only the first count rows are copied into the circuit; rows past that keep what they held.
  circuit.count = version.count;
  for (int i = 0; i < version.count; ++i) circuit.rows[i] = version.rows[i];
  AnnounceEdit();
  // With no -o or --output the optional is empty and the text goes to standard output.
  WriteOutput(file, CircuitFileText());
  return STATUS_OK;
}

}  // namespace vtx::tool
