// What both journals share (io/journal_shared.h): the passes the mirror
// plans, applied the browser's way (versions put, those dropped deleted one
// by one, everything rewritten after a write that failed), keep a store
// that is exactly the history; and a table survives its bytes, while bytes
// no program could have written are refused.
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "io/journal_shared.h"
#include "model/circuit.h"
#include "model/undo.h"
#include "test_support.h"

namespace vtx::test {
namespace {

class JournalMirrorTest : public ProgramTest {};

// A store as the browser keeps one: a record per version, keyed by serial,
// holding the version's bytes; the saved table in the session's record.
struct Store {
  std::map<uint32_t, std::pair<std::string, std::string>> versions;  // serial -> name, bytes
  std::pair<std::string, std::string> saved;

  void Apply(const JournalMirror::Pass& pass) {
    if (pass.whole) versions.clear();
    for (uint32_t serial : pass.dropped) versions.erase(serial);
    for (int p : pass.positions) {
      const HistoryEntry e = HistoryAt(p);
      versions[e.serial] = {e.version->fileName, EncodeJournalTable(*e.version)};
    }
    if (pass.savedChanged) saved = {circuit.saved.fileName, EncodeJournalTable(circuit.saved)};
  }
};

TEST_F(JournalMirrorTest, PassesAppliedOneByOneKeepExactlyTheHistory) {
  std::mt19937 rng(24);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  ResetHistory();
  JournalMirror mirror;
  Store store;
  int written = 0, failed = 0, quiet = 0;
  for (int op = 0; op < 800; ++op) {
    ChangeHistoryAtRandom(pick);
    if (!mirror.Due()) {
      ++quiet;
      continue;
    }
    const JournalMirror::Pass pass = mirror.Plan();
    // Now and then a write fails: the store keeps what it had, and the
    // journal no longer knows it.
    if (pick(10) == 0) {
      ++failed;
      mirror.Forget();
      continue;
    }
    store.Apply(pass);
    mirror.Written();
    ++written;
    EXPECT_FALSE(mirror.Due());
    const std::string where = "after operation " + std::to_string(op);
    ASSERT_EQ(static_cast<int>(store.versions.size()), HistoryLength()) << where;
    auto it = store.versions.begin();
    for (int p = 0; p < HistoryLength(); ++p, ++it) {
      ASSERT_EQ(it->first, HistoryAt(p).serial) << where;
      UndoSnapshot got{};
      ASSERT_TRUE(DecodeJournalTable(it->second.second, it->second.first, got)) << where;
      ExpectSameVersion(*HistoryAt(p).version, got, where);
    }
    UndoSnapshot saved{};
    ASSERT_TRUE(DecodeJournalTable(store.saved.second, store.saved.first, saved)) << where;
    ExpectSameVersion(circuit.saved, saved, where);
  }
  // Every kind of pass happened.
  EXPECT_GT(written, 100);
  EXPECT_GT(failed, 10);
  EXPECT_GT(quiet, 10);
}

// A pass after one that was written holds only what changed.
TEST_F(JournalMirrorTest, APassWritesOnlyWhatChanged) {
  ResetHistory();
  JournalMirror mirror;
  EXPECT_TRUE(mirror.Plan().whole);
  mirror.Written();
  Add(AND);
  RecordHistory();
  JournalMirror::Pass pass = mirror.Plan();
  EXPECT_FALSE(pass.whole);
  EXPECT_EQ(pass.positions, std::vector<int>{1});
  EXPECT_TRUE(pass.dropped.empty());
  EXPECT_FALSE(pass.savedChanged);
  mirror.Written();
  // Back one step and a new change: the version ahead is dropped.
  const uint32_t ahead = HistoryAt(1).serial;
  StepHistory(-1);
  Add(OR);
  RecordHistory();
  pass = mirror.Plan();
  EXPECT_EQ(pass.dropped, std::vector<uint32_t>{ahead});
  EXPECT_EQ(pass.positions, std::vector<int>{1});
  mirror.Written();
  // Only `modified`: nothing but the session's record.
  circuit.modified = circuit.modified ? FALSE_VALUE : TRUE_VALUE;
  ASSERT_TRUE(mirror.Due());
  pass = mirror.Plan();
  EXPECT_TRUE(pass.positions.empty() && pass.dropped.empty() && !pass.savedChanged);
}

TEST(JournalTableTest, BytesGiveTheTableBackAndDamageIsRefused) {
  UndoSnapshot s{};
  s.count = 3;
  s.rows[0] = {AND, 10, 20, -1, 2, TRUE_VALUE, TRUE_VALUE};
  s.rows[1] = {LABEL, 30, 40, 'H', 'i', 0, FALSE_VALUE};
  s.rows[2] = {BUTTON, -5, 32767, -1, -1, FALSE_VALUE, FALSE_VALUE};
  s.selectionBox = {1, 2, 300, 400};
  const std::string bytes = EncodeJournalTable(s);
  ASSERT_EQ(bytes.size(), JOURNAL_BOX_BYTES + 3 * JOURNAL_ROW_BYTES);
  EXPECT_EQ(JournalTableParts(bytes.size()), 3);
  UndoSnapshot back{};
  ASSERT_TRUE(DecodeJournalTable(bytes, "LAB.VTX", back));
  std::strcpy(s.fileName, "LAB.VTX");
  ExpectSameVersion(s, back, "round trip");

  // No bytes: no table (a damaged file was loaded).
  UndoSnapshot none{};
  ASSERT_TRUE(DecodeJournalTable("", "BAD.VTX", none));
  EXPECT_EQ(none.count, -1);
  EXPECT_STREQ(none.fileName, "BAD.VTX");

  struct Case {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"a length that is no table", bytes.substr(0, bytes.size() - 1)},
      {"shorter than the selection box", bytes.substr(0, 5)},
      {"an unknown type", [&] { std::string b = bytes; b[0] = 99; return b; }()},
      {"a wire from no row", [&] { std::string b = bytes; b[8] = 7; return b; }()},
      {"a wire from a label", [&] { std::string b = bytes; b[8] = 1; return b; }()},
      {"more rows than a circuit holds", std::string(JOURNAL_BOX_BYTES + (MAX_OBJECTS + 1) * JOURNAL_ROW_BYTES, '\1')},
  };
  for (const Case& c : damaged) {
    UndoSnapshot got{};
    EXPECT_FALSE(DecodeJournalTable(c.bytes, "X.VTX", got)) << c.what;
  }
}

}  // namespace
}  // namespace vtx::test
