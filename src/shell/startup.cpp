#include "shell/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "io/circuit_file.h"
#include "io/durable_file.h"
#include "io/journal.h"
#include "model/circuit.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "platform/services.h"
#include "display/drawing.h"

namespace vtx {

void JoinArguments(int argc, char** argv, char tail[128]) {
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1 && n < 127) tail[n++] = ' ';
    for (const char* a = argv[i]; *a && n < 127; ++a) tail[n++] = *a;
  }
  tail[n] = '\0';
}

void ParseCommandLine(const char* tail) {
  std::memset(fileName, 0, sizeof fileName);
  int n = 0;
  bool fullStop = false;
  for (int i = 0; i < 127 && tail[i] != '\0' && tail[i] != '\r'; ++i) {
    if (tail[i] == ' ') continue;
    if (tail[i] == '.') fullStop = true;
    fileName[n++] = tail[i];
  }
  if (!fullStop) std::memcpy(fileName + n, ".VTX", 4);
}

namespace {
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file that exists exactly as named is opened as named; any other name as
// a name typed into the program would be (cleaned, matched without regard
// to case), and a missing one beeps.
void LoadStartFile(const std::string& path) {
  if (!IsRegularFile(path)) {
    // The program starts with an empty circuit under that name.
    LoadCircuit(fileName, Refusal::NOT_FOUND_NEW);
    return;
  }
  const std::string shown = fileName;
  LoadCircuitFromPath(path.c_str(), shown.c_str());
}
}  // namespace

std::string ChooseStartFile(int count, char* const* args) {
  std::string path;
  if (count == 1 && IsRegularFile(args[0])) {
    path = args[0];
  } else {
    char tail[128];
    std::vector<char*> joined{nullptr};
    joined.insert(joined.end(), args, args + count);
    JoinArguments(static_cast<int>(joined.size()), joined.data(), tail);
    ParseCommandLine(tail);
    if (fileName[0] == '.') return "";
    char resolved[PATH_MAX];
    ResolveFileName(fileName, resolved, sizeof resolved);
    // Only a name with a folder part moves; any other is opened as always.
    if (std::strchr(fileName, '/') == nullptr || !IsRegularFile(resolved)) return fileName;
    path = resolved;
  }
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (slash != std::string::npos) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    // A folder the user cannot write to (a read-only share) is only read
    // from: the program stays where it was started and saves there.
    if (access(folder.c_str(), W_OK) == 0 && chdir(folder.c_str()) == 0) path = base;
  }
  std::memset(fileName, 0, sizeof fileName);
  std::memcpy(fileName, base.data(), std::min<size_t>(base.size(), FILE_NAME_SIZE));
  return path;
}

void SaveBackupAndEnd() {
  EndJournalSession();  // before the backup, which would count as a save
  SaveBackup();
  // Written once: a display that goes away while the program closes it (a
  // logout ends the X server and signals at once) only ends the program.
  SetTerminationHandler(EndProgram);
  ShowPointer(false);
  SetDisplayMode(3);
  EndProgram();
}

int RunProgram(int argc, char** argv, Platform& platform, bool journal) {
  // A write beyond the file-size limit must fail with an error the circuit
  // file code (a beep, or status 3 for the backup) or the journal reports,
  // not end the program by SIGXFSZ and leave its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  if (journal) OpenJournal();
  UsePlatform(&platform);
  ResetProgramState();
  SetExecutablePath(argc > 0 ? argv[0] : nullptr);
  try {
    const std::string startFile = ChooseStartFile(argc > 1 ? argc - 1 : 0, argv + (argc > 1 ? 1 : argc));
    // The working folder is settled: what a killed save of an earlier run
    // left there goes.
    RemoveStaleTemporaries(".");
    if (!PointerPresent()) FatalMessage("This program requires a mouse.");
    SetDisplayMode(18);
    platform.AttachView(&screen.view);
    LoadArtwork();
    InitScreen();
    drawing.gridOn = FALSE_VALUE;
    circuit.count = 0;
    AnnounceEdit();
    circuit.modified = FALSE_VALUE;
    if (!startFile.empty()) LoadStartFile(startFile);
    SetPointerXRange(0, 638);
    SetPointerPosition(50, 50);
    MainLoop();
  } catch (const ProgramEnd& end) {
    SetTerminationHandler(nullptr);
    if (journal) CloseJournal();
    return end.status;
  }
  return 0;  // not reached: the main loop never returns
}

namespace {
void OnTerminationSignal(int) { RequestTermination(); }
}  // namespace

void CatchTerminationSignals() {
  std::signal(SIGTERM, OnTerminationSignal);
  std::signal(SIGHUP, OnTerminationSignal);
  std::signal(SIGINT, OnTerminationSignal);
}

}  // namespace vtx
