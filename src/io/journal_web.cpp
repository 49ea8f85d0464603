// The recovery journal in the browser: each tab is a session, kept in
// IndexedDB by the page's web/journal.js (Module.journal), whose opening
// comment holds every rule of it (the tab's Web Lock, what the start offers,
// what is removed when). This side hands over, in every main-loop pass that
// changed the history, what is new (journal_shared.h chooses it), and reads
// a session back for a recovery.
//
// The program never waits for a write: the page stores each pass's changes
// in a transaction of its own while the program sleeps until its next pass,
// and chains what comes meanwhile by itself, so an idle loop that sleeps
// through many passes needs no wake-up for the journal (a failed write is
// tried again only once the history changes, which takes a pass anyway).
// Only the start waits, once, for the page to have looked at the sessions
// it may offer, and a recovery for its session to be read. The page opens
// the journal while the program starts; the program waits for it only where
// it first needs it, after its first picture (Settle).
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "io/journal.h"
#include "io/journal_shared.h"
#include "model/undo.h"
#include "platform/services.h"

// ---- The page's side (web/journal.js) ----------------------------------------
// The page opens the journal: it looks at the other tabs' sessions and
// removes those of no use (older than `keep` seconds, or stopped with nothing
// unsaved). vtx_js_journal_opened then gives 1 when it keeps a journal here,
// 0 when not, -1 while it is still looking.
EM_JS(void, vtx_js_journal_open, (double keep), {
  Module.journal.opened = -1;
  Module.journal.open(keep).then(function (kept) { Module.journal.opened = kept; });
});
EM_JS(int, vtx_js_journal_opened, (), { return Module.journal.opened; });
EM_JS(int, vtx_js_journal_listed, (), { return Module.journal.listed.length; });
// Field `field` of listed session `i` (see ListedField).
EM_JS(double, vtx_js_journal_listed_number, (int i, int field), {
  var s = Module.journal.listed[i];
  return [s.id, s.state, s.started, s.stopped, s.parts, s.steps, s.place, s.modified ? 1 : 0][field];
});
// The name of listed session `i`'s version on screen (malloc'ed; the caller frees it).
EM_JS(char*, vtx_js_journal_listed_name, (int i), {
  var name = Module.journal.listed[i].fileName || "";
  var size = lengthBytesUTF8(name) + 1, at = _malloc(size);
  stringToUTF8(name, at, size);
  return at;
});
EM_JS(double, vtx_js_journal_resume, (), { return Module.journal.resume; });
// Reads a session: the number of its versions, or -1 when there is no such session.
EM_ASYNC_JS(int, vtx_js_journal_read, (double id), { return await Module.journal.read(id); });
// Version `i` of the session read (-1: its table last loaded or saved): its
// name into `name` and its table's bytes into `bytes`; gives their length,
// or -1 when they do not fit (damage).
EM_JS(int, vtx_js_journal_read_item, (int i, char* name, int nameSize, uint8_t* bytes, int bytesSize), {
  var item = Module.journal.item(i);
  if (!item || !(item.rows instanceof Uint8Array) || item.rows.length > bytesSize) return -1;
  stringToUTF8(String(item.name || ""), name, nameSize);
  HEAPU8.set(item.rows, bytes);
  return item.rows.length;
});
// The place of the version on screen among those read (-1: none), and its `modified`.
EM_JS(int, vtx_js_journal_read_present, (), { return Module.journal.presentRead(); });
EM_JS(int, vtx_js_journal_read_modified, (), { return Module.journal.reading.session.modified ? 1 : 0; });
EM_JS(void, vtx_js_journal_begin, (double recovered), { Module.journal.begin(recovered); });
// 1 once after a write of the page failed.
EM_JS(int, vtx_js_journal_failed, (), { return Module.journal.takeFailure() ? 1 : 0; });
EM_JS(void, vtx_js_journal_pass_begin, (int whole), { Module.journal.passBegin(whole !== 0); });
EM_JS(void, vtx_js_journal_pass_version, (int serial, const char* name, const uint8_t* bytes, int length), {
  Module.journal.passVersion(serial >>> 0, UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, vtx_js_journal_pass_saved, (const char* name, const uint8_t* bytes, int length), {
  Module.journal.passSaved(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, vtx_js_journal_pass_end,
      (const uint32_t* dropped, int droppedCount, int present, int modified, const char* name, int parts, int steps,
       int place),
      {
        var gone = Array.from(HEAPU32.subarray(dropped >> 2, (dropped >> 2) + droppedCount));
        Module.journal.passEnd(gone, present >>> 0, modified !== 0, UTF8ToString(name), parts, steps, place);
      });
EM_JS(void, vtx_js_journal_end, (int kept), { Module.journal.end(kept !== 0); });
// The program is done with the journal: the other tabs' sessions it took go.
EM_JS(void, vtx_js_journal_close, (), { Module.journal.close(); });

namespace vtx {

namespace {

constexpr const char* DATABASE = "voltarix-journal";

// The fields of a listed session, in the order vtx_js_journal_listed_number knows them.
enum ListedField { ID, STATE, STARTED, STOPPED, PARTS, STEPS, PLACE, MODIFIED };
constexpr JournalSession::State LISTED_STATES[] = {JournalSession::State::RUNNING, JournalSession::State::STOPPED,
                                                   JournalSession::State::UNSAVED};

struct WebJournal {
  bool opening = false;  // OpenJournal asked the page, Settle has not seen the answer
  bool open = false;
  bool sessionWanted = false;  // BeginJournalSession was called
  JournalMirror mirror;        // what the page has been handed of the history
  // After a write failed, the history is written again (whole) only once it
  // changes: a full store is not hammered on every pass.
  bool waitForChange = false;
  uint32_t changesTried = 0;
  Truth modifiedTried = FALSE_VALUE;
};
WebJournal web;

// The page's answer to OpenJournal, waited for a retrace at a time, so that
// what the program drew meanwhile (its first picture) is shown.
void Settle() {
  if (!web.opening) return;
  int opened;
  while ((opened = vtx_js_journal_opened()) < 0) WaitRetraces(1);
  web.opening = false;
  web.open = opened != 0;
}

void HandOver() {
  const JournalMirror::Pass pass = web.mirror.Plan();
  vtx_js_journal_pass_begin(pass.whole ? 1 : 0);
  for (int p : pass.positions) {
    const HistoryEntry e = HistoryAt(p);
    const std::string bytes = EncodeJournalTable(*e.version);
    vtx_js_journal_pass_version(static_cast<int>(e.serial), e.version->fileName,
                                reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  if (pass.savedChanged) {
    const std::string bytes = EncodeJournalTable(circuit.saved);
    vtx_js_journal_pass_saved(circuit.saved.fileName, reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<int>(bytes.size()));
  }
  const UndoSnapshot& present = *HistoryAt(HistoryPresent()).version;
  vtx_js_journal_pass_end(pass.dropped.data(), static_cast<int>(pass.dropped.size()),
                          static_cast<int>(HistoryAt(HistoryPresent()).serial), circuit.modified ? 1 : 0,
                          present.fileName, present.count < 0 ? 0 : present.count, HistoryLength(),
                          HistoryPresent() + 1);
  web.mirror.Written();
  web.changesTried = HistoryChanges();
  web.modifiedTried = circuit.modified;
}

}  // namespace

std::string JournalPath() { return DATABASE; }

const char* JournalSessionNoun() { return "tab"; }

bool OpenJournal() {
  CloseJournal();
  vtx_js_journal_open(static_cast<double>(JOURNAL_KEEP_SECONDS));
  web.opening = true;
  return true;  // so far: JournalOpen tells
}

bool OpenJournalForReading(std::string& error) {
  error = "the browser's journal is read by the page itself";
  return false;
}

void CloseJournal() {
  if (web.open || web.opening) vtx_js_journal_close();
  web = WebJournal{};
}

bool JournalOpen() {
  Settle();
  return web.open;
}

std::vector<JournalSession> JournalSessions() {
  std::vector<JournalSession> out;
  if (!JournalOpen()) return out;
  const int n = vtx_js_journal_listed();
  for (int i = 0; i < n; ++i) {
    auto number = [i](ListedField f) { return static_cast<int64_t>(vtx_js_journal_listed_number(i, f)); };
    JournalSession s;
    s.id = number(ID);
    const int64_t state = number(STATE);
    if (state < 0 || state > 2) continue;
    s.state = LISTED_STATES[state];
    s.startedAt = number(STARTED);
    s.stoppedAt = number(STOPPED);
    s.parts = static_cast<int>(number(PARTS));
    s.steps = static_cast<int>(number(STEPS));
    s.present = static_cast<int>(number(PLACE));
    s.modified = number(MODIFIED) != 0;
    char* name = vtx_js_journal_listed_name(i);
    s.fileName = name;
    std::free(name);
    if (s.steps > 0) out.push_back(s);
  }
  return out;
}

int64_t JournalSessionToResume() { return JournalOpen() ? static_cast<int64_t>(vtx_js_journal_resume()) : 0; }

bool ReadJournalSession(int64_t id, JournalHistory& out, std::string& error) {
  out = JournalHistory{};
  if (!JournalOpen()) {
    error = "no journal";
    return false;
  }
  const int n = vtx_js_journal_read(static_cast<double>(id));
  if (n < 0) {
    error = "no tab " + std::to_string(id) + " in " + DATABASE;
    return false;
  }
  const std::string damaged = "tab " + std::to_string(id) + " in " + DATABASE + " is damaged";
  if (n == 0 || n > HISTORY_STEPS + 1) {
    error = damaged;
    return false;
  }
  std::string bytes(JOURNAL_BOX_BYTES + MAX_OBJECTS * JOURNAL_ROW_BYTES, '\0');
  char name[FILE_NAME_SIZE * 4 + 1];
  out.versions.resize(static_cast<size_t>(n));
  for (int i = -1; i < n; ++i) {
    const int length = vtx_js_journal_read_item(i, name, sizeof name, reinterpret_cast<uint8_t*>(bytes.data()),
                                                static_cast<int>(bytes.size()));
    UndoSnapshot& into = i < 0 ? out.saved : out.versions[static_cast<size_t>(i)];
    if (length < 0 || !DecodeJournalTable(bytes.substr(0, static_cast<size_t>(length)), name, into)) {
      error = damaged;
      return false;
    }
  }
  out.present = vtx_js_journal_read_present();
  if (out.present < 0) {
    error = damaged;
    return false;
  }
  out.modified = vtx_js_journal_read_modified() ? TRUE_VALUE : FALSE_VALUE;
  return true;  // no folder: the tab's is the page's only one
}

void BeginJournalSession(int64_t recovered) {
  if (!JournalOpen()) return;
  web.sessionWanted = true;
  web.mirror.Forget();
  vtx_js_journal_begin(static_cast<double>(recovered));
  WriteJournal();
}

void WriteJournal() {
  if (!web.sessionWanted) return;
  if (vtx_js_journal_failed()) {
    web.mirror.Forget();
    web.waitForChange = true;
  }
  if (!web.mirror.Due()) return;
  if (web.waitForChange && HistoryChanges() == web.changesTried && circuit.modified == web.modifiedTried) return;
  web.waitForChange = false;
  HandOver();
}

void EndJournalSession() {
  if (!web.sessionWanted) return;
  if (circuit.modified && web.mirror.Due()) HandOver();  // the version on screen, if a command changed it since the pass
  vtx_js_journal_end(circuit.modified ? 1 : 0);
  web.sessionWanted = false;
}

}  // namespace vtx
