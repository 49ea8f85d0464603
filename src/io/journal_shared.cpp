/*
 * Turns a version's table into bytes and back for both journals, and plans what each pass writes.
 * EncodeJournalTable writes each row and then the selection box as little-endian 16-bit values;
 * DecodeJournalTable accepts only tables the program could have written. JournalMirror keeps the
 * serial and revision of every version it last recorded; Plan compares the history with that
 * record to pick the versions to write and to drop. Written updates the record, and until it is
 * called Plan keeps offering the same versions.
 */
#include "io/journal_shared.h"

#include <algorithm>
#include <cstring>

namespace vtx {

namespace {

// Low byte first: -2 is 0xFFFE and goes out as 0xFE, then 0xFF.
void Put16(std::string& out, int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

int16_t Get16(const std::string& in, size_t at) {
  // Each byte is taken as uint8_t so a char with its high bit set does not sign-extend; the cast
  // back to int16_t restores negatives, so 0xFE, 0xFF reads as -2.
  return static_cast<int16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

void SetName(UndoSnapshot& s, const std::string& name) {
  std::memset(s.fileName, 0, sizeof s.fileName);
  // The name is zeroed first and cut at FILE_NAME_SIZE bytes when longer.
  std::memcpy(s.fileName, name.data(), std::min(name.size(), static_cast<size_t>(FILE_NAME_SIZE)));
}

bool SameSavedTable(const UndoSnapshot& a, const UndoSnapshot& b) {
  // Only the first count rows are compared, so rows beyond count never count as a change; two
  // snapshots with no table (count -1) differ only by name.
  return a.count == b.count &&
         (a.count <= 0 || std::memcmp(a.rows, b.rows, sizeof(CircuitObject) * static_cast<size_t>(a.count)) == 0) &&
         std::strncmp(a.fileName, b.fileName, sizeof a.fileName) == 0;
}

}  // namespace

std::string EncodeJournalTable(const UndoSnapshot& s) {
  std::string out;
  // No table gives no bytes, which DecodeJournalTable reads back as count -1.
  if (s.count < 0) return out;
  out.reserve(JOURNAL_BOX_BYTES + JOURNAL_ROW_BYTES * static_cast<size_t>(s.count));
  for (int i = 0; i < s.count; ++i) {
    const CircuitObject& o = s.rows[i];
    for (int16_t v : {o.type, o.x, o.y, o.inputA, o.inputB, o.state, o.selected}) Put16(out, v);
  }
  for (int16_t v : {s.selectionBox.x0, s.selectionBox.y0, s.selectionBox.x1, s.selectionBox.y1}) Put16(out, v);
  return out;
}

bool DecodeJournalTable(const std::string& bytes, const std::string& name, UndoSnapshot& s) {
  if (bytes.empty()) {
    s.count = -1;
    SetName(s, name);
    return true;
  }
  // Example: 36 bytes less the 8-byte box leaves 28, two rows of 14; 37 bytes leaves 29, not whole
  // rows, so damage.
  if (bytes.size() < JOURNAL_BOX_BYTES || (bytes.size() - JOURNAL_BOX_BYTES) % JOURNAL_ROW_BYTES != 0) return false;
  const size_t count = (bytes.size() - JOURNAL_BOX_BYTES) / JOURNAL_ROW_BYTES;
  if (count > MAX_OBJECTS) return false;
  s.count = static_cast<int16_t>(count);
  for (size_t i = 0; i < count; ++i) {
    CircuitObject& o = s.rows[i];
    const size_t at = i * JOURNAL_ROW_BYTES;
    o = {Get16(bytes, at), Get16(bytes, at + 2), Get16(bytes, at + 4), Get16(bytes, at + 6),
         Get16(bytes, at + 8), Get16(bytes, at + 10), Get16(bytes, at + 12)};
    o.selected = o.selected ? TRUE_VALUE : FALSE_VALUE;
    if (o.type < AND || o.type > LABEL) return false;
  }
  // A second loop, because a row may refer to a later row whose type the first loop had not
  // checked yet.
  for (size_t i = 0; i < count; ++i) {
    const CircuitObject& o = s.rows[i];
    if (o.type == LABEL) continue;
    for (int16_t ref : {o.inputA, o.inputB})
      if (ref < -1 || ref >= static_cast<int>(count) || (ref >= 0 && s.rows[ref].type == LABEL)) return false;
  }
  const size_t at = count * JOURNAL_ROW_BYTES;
  s.selectionBox = {Get16(bytes, at), Get16(bytes, at + 2), Get16(bytes, at + 4), Get16(bytes, at + 6)};
  SetName(s, name);
  return true;
}

int JournalTableParts(size_t bytes) {
  return bytes < JOURNAL_BOX_BYTES ? 0 : static_cast<int>((bytes - JOURNAL_BOX_BYTES) / JOURNAL_ROW_BYTES);
}

const char* JournalStateName(JournalSession::State state) {
  switch (state) {
    case JournalSession::State::RUNNING: return "running";
    case JournalSession::State::STOPPED: return "stopped";
    case JournalSession::State::UNSAVED: return "unsaved";
    case JournalSession::State::ELSEWHERE: return "elsewhere";
  }
  return "?";
}

// ---- What a pass writes -------------------------------------------------------

bool JournalMirror::Due() const {
  return !inSync || HistoryChanges() != changesWritten || circuit.modified != modifiedWritten;
}

JournalMirror::Pass JournalMirror::Plan() const {
  Pass pass;
  pass.whole = !inSync;
  const int length = HistoryLength();
  for (int p = 0; p < length; ++p) {
    const HistoryEntry e = HistoryAt(p);
    pass.kept.push_back(e.serial);
    // A version is written again when its serial is new or its revision changed since it was
    // written.
    const auto at = std::find_if(written.begin(), written.end(), [&](const Stored& w) { return w.serial == e.serial; });
    if (pass.whole || at == written.end() || at->revision != e.revision) pass.positions.push_back(p);
  }
  // The versions the history dropped: those ahead of a new change, and the
  // oldest when the ring was full.
  if (!pass.whole)
    for (const Stored& w : written)
      if (std::find(pass.kept.begin(), pass.kept.end(), w.serial) == pass.kept.end()) pass.dropped.push_back(w.serial);
  pass.savedChanged = pass.whole || !SameSavedTable(circuit.saved, savedWritten);
  return pass;
}

void JournalMirror::Written() {
  written.clear();
  for (int p = 0; p < HistoryLength(); ++p) written.push_back({HistoryAt(p).serial, HistoryAt(p).revision});
  inSync = true;
  changesWritten = HistoryChanges();
  modifiedWritten = circuit.modified;
  savedWritten = circuit.saved;
}

}  // namespace vtx
