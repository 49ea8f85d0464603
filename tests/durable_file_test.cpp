// Writing files whole and telling one state of a file from another.
#include "io/durable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace vtx::test {
namespace {

// Each test uses relative names and expects a folder listing that holds only its own files, so
// SetUp starts it in the folder ScratchDir provides.
class DurableFileTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ScratchDir();
  }
};

TEST_F(DurableFileTest, LinksAreFollowedToTheFileTheyNameEvenAMissingOne) {
  mkdir("real", 0755);
  mkdir("other", 0755);
  WriteFileBytes("real/lab.vtx", "1");
  ASSERT_EQ(symlink("real/lab.vtx", "LAB.VTX"), 0);          // relative to the link's folder
  ASSERT_EQ(symlink("../real/lab.vtx", "other/lab.vtx"), 0);
  ASSERT_EQ(symlink("other/lab.vtx", "TWICE.VTX"), 0);       // a chain
  ASSERT_EQ(symlink("real/new.vtx", "NEW.VTX"), 0);          // dangling: its file is made there
  ASSERT_EQ(symlink("LOOP.VTX", "LOOP.VTX"), 0);
  // A link's target is read relative to the link's own folder and prefixed with it, so TWICE.VTX
  // reaches other/lab.vtx, whose "../real/lab.vtx" joins to "./other/../real/lab.vtx"; a name that
  // is not a link comes back as given.
  const struct {
    const char* path;
    const char* target;
  } cases[] = {
      {"LAB.VTX", "./real/lab.vtx"},  {"TWICE.VTX", "./other/../real/lab.vtx"},
      {"NEW.VTX", "./real/new.vtx"},  {"plain.vtx", "plain.vtx"},
      {"real/lab.vtx", "real/lab.vtx"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteTargetOf(c.path), c.target) << c.path;
  // Only the "./" prefix is checked for the self-loop, since the name it stops at is not fixed.
  EXPECT_EQ(WriteTargetOf("LOOP.VTX").substr(0, 2), "./");  // gives up, without hanging
}

TEST_F(DurableFileTest, AnyWriteByAnotherProgramChangesTheIdentity) {
  // Each change keeps something the same: the rename keeps the one-byte size, and the last case
  // keeps size and inode but sets a fixed past modification time, so neither size nor inode alone
  // can tell these states apart.
  const struct {
    const char* how;
    const char* command;
  } cases[] = {
      {"written in place, another size", "printf 12 > F"},
      {"renamed over it, same size", "printf 9 > G && mv G F"},
      {"same size and inode, another time", "printf 8 > F && touch -d '2001-01-01 00:00:01' F"},
  };
  for (const auto& c : cases) {
    WriteFileBytes("F", "7");
    const FileIdentity before = IdentityOf("F");
    ASSERT_TRUE(before.exists);
    ASSERT_EQ(std::system(c.command), 0) << c.how;
    EXPECT_FALSE(IdentityOf("F") == before) << c.how;
  }
  EXPECT_FALSE(IdentityOf("missing").exists);
}

TEST_F(DurableFileTest, AReplacedFileKeepsItsModeAndAFailureLeavesNothing) {
  WriteFileBytes("OLD.VTX", "old");
  chmod("OLD.VTX", 0640);
  // The third argument names the backup that keeps the old bytes; ok.written is the new file's
  // identity, ready to compare with later IdentityOf results.
  const WriteOutcome ok = ReplaceFile("OLD.VTX", "new", "OLD.BAK");
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ReadFileBytes("OLD.VTX"), "new");
  EXPECT_EQ(ReadFileBytes("OLD.BAK"), "old");
  EXPECT_TRUE(ok.written == IdentityOf("OLD.VTX"));
  struct stat st;
  ASSERT_EQ(stat("OLD.VTX", &st), 0);
  // 07777 masks off the file-type bits of st_mode, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const WriteOutcome failed = ReplaceFile("nofolder/X.VTX", "new");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, ENOENT);
  // A write into a missing folder reports ENOENT and leaves no new file in the scratch folder.
  EXPECT_EQ(Listing(), (std::set<std::string>{"OLD.VTX", "OLD.BAK"}));
}

}  // namespace
}  // namespace vtx::test
