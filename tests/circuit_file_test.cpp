/*
 * Tests the circuit file code: ReadNumber and WriteNumber for single numbers, LoadCircuit,
 * SaveCircuit and InsertCircuit for whole files, and CleanFileName for names. As kExample shows, a
 * file is a count line and then one line per object of six tab-separated numbers (type, x, y,
 * inputA, inputB, state) ended by CR LF. The tests check exact bytes on saving and round trips,
 * the 500-row limit, refusals that beep and change nothing, dropped rows and cleared references,
 * and names matched without regard to case.
 */
#include "io/circuit_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "model/logic.h"
#include "platform/services.h"
#include "test_support.h"

namespace vtx::test {
namespace {

// A BUTTON (type 4), a NOT (3) fed by row 0, and a LABEL (16) whose inputs and state carry its
// text rather than references.
const std::string kExample = "3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n";

class CircuitFileTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ScratchDir();
  }
};

int16_t ReadOne(const std::string& text) {
  // Writes the text to a file and reads one number from its start.
  WriteFileBytes("n.txt", text);
  std::FILE* f = std::fopen("n.txt", "rb");
  int16_t v = ReadNumber(f);
  std::fclose(f);
  return v;
}

TEST_F(CircuitFileTest, ReadNumberSyntax) {
  struct Case { const char* text; int16_t value; } cases[] = {
      {"12_000", 12000}, {"-_7", -7}, {"- 7", 7}, {"--7", 7}, {"40000", -25536},
      {"  x,42\t", 42}, {"", 0}, {"\x1A", 0}, {"-32768", -32768}, {"65535", -1},
      {"_5", 5}, {"7\x1A" "9", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadOne(c.text), c.value) << c.text;
}

TEST_F(CircuitFileTest, ReadNumberGoesOnAfterAnEmbeddedEndMark) {
  WriteFileBytes("n.txt", std::string("3 \x1A" "4 5"));
  std::FILE* f = std::fopen("n.txt", "rb");
  EXPECT_EQ(ReadNumber(f), 3);
  // The 0x1A is not consumed past; the next call reads on to 4.
  EXPECT_EQ(ReadNumber(f), 0);  // the mark itself reads as 0 before any digit
  EXPECT_EQ(ReadNumber(f), 4);
  EXPECT_EQ(ReadNumber(f), 5);
  EXPECT_EQ(ReadNumber(f), 0);  // past the end
  std::fclose(f);
}

TEST_F(CircuitFileTest, WriteNumberExtremes) {
  std::FILE* f = std::fopen("w.txt", "wb");
  for (int16_t v : {0, -1, 7, -32768, 32767}) {
    WriteNumber(f, v);
    std::fputc(' ', f);
  }
  std::fclose(f);
  EXPECT_EQ(ReadFileBytes("w.txt"), "0 -1 7 -32768 32767 ");
}

TEST_F(CircuitFileTest, LoadTheExampleFile) {
  WriteFileBytes("EXAMPLE.VTX", kExample);
  // Set beforehand so the test shows loading clears it.
  circuit.modified = TRUE_VALUE;
  LoadCircuit("EXAMPLE.VTX");
  ASSERT_EQ(circuit.count, 3);
  EXPECT_EQ(circuit.rows[2].state, 26952);
  EXPECT_EQ(circuit.rows[2].inputA, 0);
  EXPECT_EQ(circuit.rows[2].inputB, 0);
  EXPECT_EQ(circuit.rows[1].inputA, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(circuit.rows[i].selected, FALSE_VALUE);
  // Loading also clears every selection and takes the file's name.
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  EXPECT_STREQ(fileName, "EXAMPLE.VTX");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(CircuitFileTest, SaveWritesTheExactBytesAndRoundTrips) {
  Add(BUTTON, -1, -1, 100, 52, FALSE_VALUE);
  Add(NOT, 0, -1, 140, 52, TRUE_VALUE);
  Add(LABEL, 0, 0, 100, 79, 26952);
  circuit.modified = TRUE_VALUE;
  // Add takes type, inputA, inputB, x, y, state; the file writes x and y before the inputs.
  SaveCircuit("OUT.VTX");
  EXPECT_EQ(ReadFileBytes("OUT.VTX"), kExample);
  EXPECT_EQ(circuit.modified, FALSE_VALUE);
  LoadCircuit("OUT.VTX");
  SaveCircuit("AGAIN.VTX");
  EXPECT_EQ(ReadFileBytes("AGAIN.VTX"), kExample);
}

TEST_F(CircuitFileTest, EmptyCircuitIsThreeBytes) {
  SaveCircuit("E.VTX");
  EXPECT_EQ(ReadFileBytes("E.VTX"), "0\r\n");
}

TEST_F(CircuitFileTest, OtherSeparatorsAndMissingFinalLineEndLoadTheSame) {
  // Bare LF, spaces, commas and a missing last line end are all accepted; saving rewrites them as
  // tabs and CR LF.
  WriteFileBytes("A.VTX", "3\n4 100 52 -1 -1 0\n3,140,52,0,-1,-1\n16 100 79 0 0 26952");
  LoadCircuit("A.VTX");
  SaveCircuit("B.VTX");
  EXPECT_EQ(ReadFileBytes("B.VTX"), kExample);
}

TEST_F(CircuitFileTest, LabelBytesWithTheHighBitSetRoundTrip) {
  const uint8_t text[6] = {'a', 0xE9, 0xFF, 0x80, 'z', 0};
  CircuitObject o{LABEL, 4, 7, 0, 0, 0, 0};
  SetLabelText(o, text);
  circuit.rows[0] = o;
  circuit.count = 1;
  SaveCircuit("L.VTX");
  // High-bit text bytes are saved as negative numbers, and still read back to the same bytes.
  EXPECT_NE(ReadFileBytes("L.VTX").find("\t-"), std::string::npos);
  ResetCircuit();
  LoadCircuit("L.VTX");
  uint8_t back[6];
  GetLabelText(circuit.rows[0], back);
  EXPECT_EQ(std::memcmp(back, text, 6), 0);
}

TEST_F(CircuitFileTest, InsertRenumbersAndSelectsOnlyTheNewRows) {
  WriteFileBytes("EXAMPLE.VTX", kExample);
  // Five rows already there, so inserted references shift by 5.
  for (int i = 0; i < 5; ++i) Add(AND, -1, -1, i * 30, 100);
  circuit.rows[1].selected = TRUE_VALUE;
  std::strcpy(fileName, "KEEP.VTX");
  EXPECT_TRUE(InsertCircuit("EXAMPLE.VTX"));
  ASSERT_EQ(circuit.count, 8);
  // File row 1's input 0 becomes 5; -1 stays -1.
  EXPECT_EQ(circuit.rows[6].inputA, 5);
  EXPECT_EQ(circuit.rows[6].inputB, -1);
  EXPECT_EQ(circuit.rows[7].inputA, 0);  // label text not shifted
  // Only the three inserted rows end selected.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(circuit.rows[i].selected != 0, i >= 5) << i;
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  // Inserting leaves the current file name alone.
  EXPECT_STREQ(fileName, "KEEP.VTX");
}

TEST_F(CircuitFileTest, FiveHundredRowLimits) {
  WriteFileBytes("TWO.VTX", "2\r\n1\t0\t0\t-1\t-1\t-1\r\n1\t0\t0\t-1\t-1\t-1\r\n");
  for (int i = 0; i < 498; ++i) Add(NOT);
  // 498 + 2 = 500 rows, exactly the limit.
  EXPECT_TRUE(InsertCircuit("TWO.VTX"));
  EXPECT_EQ(circuit.count, 500);
  circuit.count = 499;
  int beeps = Beeps();
  // 499 + 2 = 501 is refused whole, with one beep.
  EXPECT_FALSE(InsertCircuit("TWO.VTX"));
  EXPECT_EQ(circuit.count, 499);
  EXPECT_EQ(Beeps(), beeps + 1);
}

TEST_F(CircuitFileTest, CountOutOfRangeIsRefusedWithABeep) {
  // 501 is over the limit, -1 below zero, 40000 wraps to -25536.
  for (const char* text : {"501\r\n", "-1\r\n", "40000\r\n"}) {
    ResetCircuit();
    Add(AND);
    circuit.modified = TRUE_VALUE;
    WriteFileBytes("BAD.VTX", text);
    int beeps = Beeps();
    LoadCircuit("BAD.VTX");
    EXPECT_EQ(circuit.count, 1) << text;
    // The refused load leaves rows and modified flag as they were.
    EXPECT_EQ(circuit.modified, TRUE_VALUE);
    EXPECT_EQ(Beeps(), beeps + 1);
  }
}

TEST_F(CircuitFileTest, ZeroObjectsLoadsEmptyAndInsertsNothing) {
  WriteFileBytes("Z.VTX", "0\r\n");
  Add(AND);
  circuit.rows[0].selected = TRUE_VALUE;
  circuit.selectionBox = {1, 1, 9, 9};
  // Nothing inserted returns false, yet the selection box is still cleared.
  EXPECT_FALSE(InsertCircuit("Z.VTX"));
  EXPECT_EQ(circuit.count, 1);
  EXPECT_EQ(circuit.selectionBox.y1, 0);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  LoadCircuit("Z.VTX");
  EXPECT_EQ(circuit.count, 0);
}

TEST_F(CircuitFileTest, BadRowsAreDroppedAndBadReferencesCleared) {
  // Row 1 has an unknown type, row 2 refers to it, to a LABEL and outside the file.
  WriteFileBytes("R.VTX",
                 "5\r\n4\t0\t0\t-1\t-1\t0\r\n99\t0\t0\t-1\t-1\t0\r\n1\t0\t0\t1\t4\t-1\r\n"
                 "3\t0\t0\t300\t-5\t-1\r\n16\t0\t0\t1\t2\t0\r\n");
  LoadCircuit("R.VTX");
  // File row 1 (type 99) is dropped and later rows move up one.
  ASSERT_EQ(circuit.count, 4);
  EXPECT_EQ(circuit.rows[1].type, AND);
  EXPECT_EQ(circuit.rows[1].inputA, -1);  // pointed at the dropped row
  EXPECT_EQ(circuit.rows[1].inputB, -1);  // pointed at a LABEL
  // References to 300 and -5 lie outside the file and are cleared.
  EXPECT_EQ(circuit.rows[2].inputA, -1);
  EXPECT_EQ(circuit.rows[2].inputB, -1);
  EXPECT_EQ(circuit.rows[3].inputA, 1);  // label text untouched
  // Must run on the cleaned circuit without fault.
  Evaluate();
}

TEST_F(CircuitFileTest, TruncatedBinaryAndEmptyFilesNeverCrash) {
  // Empty, cut off in a row, binary bytes, and two rows of type 9 referring to each other.
  const std::string inputs[] = {"", "3\r\n4\t100", std::string("\x00\xff\x1a\x80", 4),
                                "2\r\n9\t0\t0\t0\t1\t0\r\n9\t0\t0\t1\t0\t-1\r\n"};
  for (const auto& bytes : inputs) {
    ResetCircuit();
    WriteFileBytes("T.VTX", bytes);
    LoadCircuit("T.VTX");
    EXPECT_LE(circuit.count, MAX_OBJECTS);
    for (int i = 0; i < circuit.count; ++i) {
      EXPECT_GE(circuit.rows[i].type, AND);
      EXPECT_LE(circuit.rows[i].type, LABEL);
    }
    Evaluate();
  }
}

TEST_F(CircuitFileTest, NamesAreMatchedWithoutRegardToCase) {
  WriteFileBytes("test.vtx", kExample);
  LoadCircuit("TEST.VTX");
  EXPECT_EQ(circuit.count, 3);
  circuit.count = 1;
  // Test.Vtx matches the existing test.vtx, which is overwritten with a count of 1.
  SaveCircuit("Test.Vtx");  // saves over the existing file, not beside it
  EXPECT_EQ(ReadFileBytes("test.vtx").substr(0, 3), "1\r\n");
  EXPECT_NE(access("Test.Vtx", F_OK), 0);
}

TEST_F(CircuitFileTest, NameCleanUp) {
  char out[PLATFORM_NAME_MAX + 1];
  // Leading spaces go, and the name stops at a comma or CR.
  CleanFileName("  A.VTX,junk", out);
  EXPECT_STREQ(out, "A.VTX");
  CleanFileName("B.VTX\rrest", out);
  EXPECT_STREQ(out, "B.VTX");
  std::string longName(100, 'x');
  CleanFileName(longName.c_str(), out);
  // A long name is cut to 78 characters, while a loaded name is kept to 32 in fileName.
  EXPECT_EQ(std::strlen(out), 78u);
  std::string loaded(40, 'q');
  WriteFileBytes(loaded, "0\r\n");
  LoadCircuit(loaded.c_str());
  EXPECT_EQ(std::strlen(fileName), 32u);
}

TEST_F(CircuitFileTest, MissingFileOrDirectoryBeepsAndChangesNothing) {
  mkdir("DIR.VTX", 0755);
  Add(AND);
  std::strcpy(fileName, "OLD.VTX");
  for (const char* name : {"NOPE.VTX", "DIR.VTX"}) {
    int beeps = Beeps();
    LoadCircuit(name);
    EXPECT_FALSE(InsertCircuit(name));
    // Load and insert each beep once per name.
    EXPECT_EQ(Beeps(), beeps + 2) << name;
    EXPECT_EQ(circuit.count, 1);
    EXPECT_STREQ(fileName, "OLD.VTX");
  }
}

TEST_F(CircuitFileTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  WriteFileBytes("KEEP.VTX", kExample);
  Add(AND);
  circuit.modified = TRUE_VALUE;
  mkdir("ro", 0555);
  int beeps = Beeps();
  // When run as root the write may succeed, so the checks apply only if the file is absent.
  SaveCircuit("ro/X.VTX");  // read-only folder (root may still write: then it succeeds)
  if (access("ro/X.VTX", F_OK) != 0) {
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(circuit.modified, TRUE_VALUE);
  }
  circuit.modified = TRUE_VALUE;
  mkdir("FOLDER.VTX", 0755);
  beeps = Beeps();
  // Saving onto a directory's name fails the same way.
  SaveCircuit("FOLDER.VTX");
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(circuit.modified, TRUE_VALUE);
  // A failed save leaves other files untouched.
  EXPECT_EQ(ReadFileBytes("KEEP.VTX"), kExample);
}

}  // namespace
}  // namespace vtx::test
