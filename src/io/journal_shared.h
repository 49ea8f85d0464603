// What the desktop's journal (journal_sqlite.cpp) and the browser's
// (journal_web.cpp) share: a version's table as bytes, the same in both, and
// which of the history's versions a pass has to write, so that a pass writes
// only what is new and the journal holds exactly the history.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/journal.h"
#include "model/undo.h"

namespace vtx {

// count rows of seven 16-bit fields (little-endian), then the selection box.
// No bytes at all: no table (a damaged file was loaded, so no version of
// the circuit is what the file holds).
constexpr size_t JOURNAL_ROW_BYTES = 14, JOURNAL_BOX_BYTES = 8;
std::string EncodeJournalTable(const UndoSnapshot& s);
// Only what the program itself could have written is taken: a row of an
// unknown type, or a reference to no row or to a label, is damage (false).
bool DecodeJournalTable(const std::string& bytes, const std::string& name, UndoSnapshot& s);
// The parts of a table of that many bytes.
int JournalTableParts(size_t bytes);

// What the journal holds of this program's history, as far as the program
// knows: the serial and revision of every version it wrote, the place, the
// saved table and `modified` of its last write.
class JournalMirror {
 public:
  struct Pass {
    bool whole = false;              // what the journal holds is not known: every version is written
    std::vector<int> positions;      // of the history's versions to write
    std::vector<uint32_t> kept;      // the serials of every version of the history, oldest first
    std::vector<uint32_t> dropped;   // written before, gone from the history (not with `whole`)
    bool savedChanged = false;       // the table last loaded or saved is to be written
  };
  // Something changed since the last write: a version, the place, the saved
  // table, or `modified`.
  bool Due() const;
  Pass Plan() const;
  // The pass just planned is in the journal (called before the history
  // changes again).
  void Written();
  // What the journal holds is not known any more (a new session, a write
  // that failed): the next pass writes everything.
  void Forget() { inSync = false; }

 private:
  struct Stored {
    uint32_t serial, revision;
  };
  bool inSync = false;
  uint32_t changesWritten = 0;
  Truth modifiedWritten = FALSE_VALUE;
  std::vector<Stored> written;
  UndoSnapshot savedWritten{};
};

}  // namespace vtx
