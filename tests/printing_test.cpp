/*
 * Checks screen printing end to end. PrintLaser and PrintDotMatrix write fixed-size jobs for the
 * screen below its 13-row menu bar, and DecodePrintJob reads a job back so every dot can be
 * compared with the screen. Each laser raster row, and each bit column of a dot-matrix band,
 * carries one screen column, starting from x 639 and running to x 0, with screen rows running
 * along the row. The fixture points PRINTER_VARIABLE at a scratch file. Jobs are appended to that
 * file, so tests that print twice remove it first. The Print dialog is driven through scripted
 * keys and clicks.
 */
#include "ui/printing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "io/print_decode.h"
#include "io/printer_port.h"
#include "model/circuit.h"
#include "shell/program.h"
#include "platform/services.h"
#include "display/drawing.h"
#include "model/logic.h"
#include "ui/menus.h"

namespace vtx::test {
namespace {

// The totals follow from the parts. Laser: 24 header bytes + 640 rows of 65 + 7 trailer bytes =
// 41631. Dot matrix: 5 + 80 bands of 473 + 3 = 37848.
constexpr size_t LASER_SIZE = 41631, DOT_MATRIX_SIZE = 37848;
// A laser row is a 6-byte prefix followed by 59 data bytes. That gives 472 bits for the 467
// printed screen rows, 13 through 479.
constexpr size_t LASER_HEADER = 2 + 6 + 11 + 5, LASER_ROW = 3 + 2 + 1 + 59;
// A dot-matrix band is a 4-byte command, 467 columns (one byte per screen row below the bar) and
// CR LF.
constexpr size_t DOT_MATRIX_HEADER = 2 + 3, DOT_MATRIX_BAND = 2 + 2 + 467 + 2;

// Points inside the Print dialog's buttons.
constexpr int PRINT_PX = 160, PRINT_PY = 174, CANCEL_PX = 225, CANCEL_PY = 174;
// Points inside the two radio buttons and the close box.
constexpr int LASER_PX = 150, LASER_PY = 125, DOT_PX = 150, DOT_PY = 137;
constexpr int CLOSE_PX = 268, CLOSE_PY = 72;

uint8_t At(const std::string& job, size_t i) { return static_cast<uint8_t>(job[i]); }

// Data byte j of laser raster row r, and byte c of dot-matrix band b.
uint8_t LaserData(const std::string& job, int r, int j) { return At(job, LASER_HEADER + r * LASER_ROW + 6 + j); }
// The 4 skips the band's command bytes before its column data.
uint8_t BandData(const std::string& job, int b, int c) {
  return At(job, DOT_MATRIX_HEADER + b * DOT_MATRIX_BAND + 4 + c);
}

void ClearScreen() {
  // Every page is zeroed and page A is made both the drawn and the shown page, so a blank screen
  // prints all zero bytes.
  for (auto& page : screen.pages) std::memset(page, 0, sizeof page);
  screen.drawingPage = screen.shownPage = PAGE_A;
}

class PrintingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    PrepareDialogArtwork();
    ScratchDir();
    ShowPointer(true);
    jobPath = scratch + "/job.bin";
    // The last argument, 1, overwrites any value left in the environment.
    setenv(PRINTER_VARIABLE, jobPath.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(PRINTER_VARIABLE);
    ProgramTest::TearDown();
  }

  std::string Job() const { return ReadFileBytes(jobPath); }
  bool JobWritten() const {
    struct stat st;
    return stat(jobPath.c_str(), &st) == 0;
  }

  // Opens the Print dialog on `script`; false when the script ran out first.
  bool Print(Script script) {
    // If the script ends while the dialog is still waiting, PrintScreen throws ScriptExhausted,
    // and Print reports false.
    Run(std::move(script));
    try {
      PrintScreen();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // A screen worth printing: parts, wires of both states, a label and the grid.
  void DrawSomeCircuit() {
    // Add returns the part's index. Later parts pass it as an input, with -1 for no input.
    int b = Add(BUTTON, -1, -1, 100, 100, FALSE_VALUE);
    int c = Add(CLOCK, -1, -1, 100, 200);
    int g = Add(NAND, b, c, 300, 150);
    Add(TERMINAL, g, -1, 500, 400);
    // The label text is packed two characters per int, the first character in the low byte.
    Add(LABEL, 'A' | ('B' << 8), 'C' | ('D' << 8), 20, 440, 'x' | ('y' << 8));
    drawing.gridOn = TRUE_VALUE;
    RedrawAll();
  }

  std::string jobPath;
};

TEST_F(PrintingTest, LaserStreamFraming) {
  ClearScreen();
  PrintLaser();
  const std::string job = Job();
  ASSERT_EQ(job.size(), LASER_SIZE);
  // 2 + 6 + 11 + 5 = 24 bytes, the four escape sequences that LASER_HEADER counts.
  EXPECT_EQ(job.substr(0, LASER_HEADER), std::string("\x1B" "E\x1B*t75R\x1B*p270x210Y\x1B*r1A"));
  for (int r = 0; r < 640; ++r)
    ASSERT_EQ(job.substr(LASER_HEADER + r * LASER_ROW, 6), "\x1B*b59W") << "raster row " << r;
  EXPECT_EQ(job.substr(LASER_SIZE - 7), std::string("\x1B*rB\x0C\x1B" "E"));
  for (int r = 0; r < 640; ++r)
    for (int j = 0; j < 59; ++j) ASSERT_EQ(LaserData(job, r, j), 0) << "a blank screen prints nothing";
}

TEST_F(PrintingTest, DotMatrixStreamFraming) {
  ClearScreen();
  PrintDotMatrix();
  const std::string job = Job();
  ASSERT_EQ(job.size(), DOT_MATRIX_SIZE);
  EXPECT_EQ(job.substr(0, DOT_MATRIX_HEADER), std::string("\x1B@\x1B" "A\x08"));
  for (int b = 0; b < 80; ++b) {
    const size_t at = DOT_MATRIX_HEADER + b * DOT_MATRIX_BAND;
    // The column count is two bytes, low byte first: 0xD3 + 1 * 256 = 467. Rewriting the low byte
    // to 0xD2 later gives 466.
    ASSERT_EQ(job.substr(at, 4), std::string("\x1BK\xD3\x01")) << "band " << b;
    ASSERT_EQ(job.substr(at + 4 + 467, 2), "\r\n") << "band " << b;
    for (int c = 0; c < 467; ++c) ASSERT_EQ(BandData(job, b, c), 0);
  }
  EXPECT_EQ(job.substr(DOT_MATRIX_SIZE - 3), std::string("\x0C\x1B@"));
}

// Where single screen pixels land: each case lights one pixel on a blank
// screen and names the one byte and bit it must set in each stream.
TEST_F(PrintingTest, ScreenPixelsLandOnTheirBits) {
  // For laser: row = 639 - x, byte = (y - 13) / 8, bit = 7 - (y - 13) % 8. For (320, 200) that
  // gives row 319, offset 187, byte 23 and bit 4. Dot-matrix bands hold 8 columns each: band =
  // (639 - x) / 8, byte = y - 13, bit = 7 - (639 - x) % 8.
  struct Case {
    int x, y;
    int laserRow, laserByte, laserBit;
    int band, bandByte, bandBit;
  } cases[] = {
      {639, 13, 0, 0, 7, 0, 0, 7},       // the first printed pixel
      {0, 479, 639, 58, 5, 79, 466, 0},  // the last printed pixel
      {632, 20, 7, 0, 0, 0, 7, 0},
      {631, 21, 8, 1, 7, 1, 8, 7},
      {320, 200, 319, 23, 4, 39, 187, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
    // Any nonzero colour must print the same single dot.
    for (Colour colour : {5, 10, 15}) {
      ClearScreen();
      PlotPixel(c.x, c.y, colour);
      // The job file is appended to, so it is removed before each print to leave one job in it.
      std::remove(jobPath.c_str());
      PrintLaser();
      std::string job = Job();
      ASSERT_EQ(job.size(), LASER_SIZE);
      for (int r = 0; r < 640; ++r)
        for (int j = 0; j < 59; ++j) {
          const uint8_t want = (r == c.laserRow && j == c.laserByte) ? (1 << c.laserBit) : 0;
          ASSERT_EQ(LaserData(job, r, j), want) << "laser row " << r << " byte " << j;
        }
      std::remove(jobPath.c_str());
      PrintDotMatrix();
      job = Job();
      ASSERT_EQ(job.size(), DOT_MATRIX_SIZE);
      for (int b = 0; b < 80; ++b)
        for (int k = 0; k < 467; ++k) {
          const uint8_t want = (b == c.band && k == c.bandByte) ? (1 << c.bandBit) : 0;
          ASSERT_EQ(BandData(job, b, k), want) << "band " << b << " byte " << k;
        }
    }
  }
}

TEST_F(PrintingTest, MenuBarIsNeverPrinted) {
  ClearScreen();
  // Rows 0..12 are the menu bar. Filling them must leave both jobs without a single dot.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 640; ++x) PlotPixel(x, y, 15);
  PrintLaser();
  PrintDotMatrix();
  PrintPicture picture;
  std::string error;
  const std::string both = Job();
  ASSERT_EQ(both.size(), LASER_SIZE + DOT_MATRIX_SIZE) << "the destination file is appended to";
  for (size_t start : {size_t{0}, LASER_SIZE}) {
    size_t pos = start;
    // DecodePrintJobAt starts reading at pos, which lets each of the two appended jobs be decoded
    // separately.
    ASSERT_TRUE(DecodePrintJobAt(both, pos, picture, error)) << error;
    EXPECT_EQ(std::count(picture.dots.begin(), picture.dots.end(), 1), 0);
  }
}

// Every pixel of a random screen: the decoded job is the screen below the bar.
TEST_F(PrintingTest, JobsDecodeToTheScreenBelowTheBar) {
  // A fixed seed keeps the random screen the same on every run. Colours are 0, 5, 10 or 15, so
  // some pixels are blank.
  std::mt19937 random(7);
  ClearScreen();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PlotPixel(x, y, static_cast<Colour>(5 * (random() % 4)));
  for (PrinterKind kind : {LASER_INK, DOT_MATRIX}) {
    SCOPED_TRACE(kind);
    std::remove(jobPath.c_str());
    kind == LASER_INK ? PrintLaser() : PrintDotMatrix();
    PrintPicture picture;
    std::string error;
    ASSERT_TRUE(DecodePrintJob(Job(), picture, error)) << error;
    EXPECT_EQ(picture.language, kind == LASER_INK ? PrintLanguage::PCL : PrintLanguage::ESCP);
    int wrong = 0;
    for (int y = 13; y < 480; ++y)
      for (int x = 0; x < 640; ++x) wrong += picture.DotAtScreen(x, y) != (ShownValue(x, y) != 0);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PrintingTest, PrintKeyPrintsTheFramedScreenOnTheLaser) {
  DrawSomeCircuit();
  // With no choice made, 'p' prints on the laser.
  ASSERT_TRUE(Print(Script().Key('p')));
  const std::string job = Job();
  ASSERT_EQ(job.size(), LASER_SIZE);
  EXPECT_EQ(job.substr(0, 8), std::string("\x1B" "E\x1B*t75R"));
  EXPECT_EQ(job.substr(LASER_SIZE - 3), std::string("\x0C\x1B" "E"));
  // The frame: the first and last rows (screen columns 639 and 0) are full,
  // every row starts with row 13 and ends with row 479.
  for (int r : {0, 639})
    for (int j = 0; j < 59; ++j) EXPECT_EQ(LaserData(job, r, j), j < 58 ? 0xFF : 0xE0) << r << " " << j;
  for (int r = 0; r < 640; ++r) {
    EXPECT_TRUE(LaserData(job, r, 0) & 0x80) << "row " << r;
    // Bit 5 of byte 58 is screen row 479. The five bits below it lie past the screen and stay
    // clear.
    EXPECT_EQ(LaserData(job, r, 58) & 0x3F, 0x20) << "row " << r;
  }
  // The rest is the screen as redrawn: the frame is gone again afterwards.
  EXPECT_FALSE(PixelIs(0, 200, 15) && PixelIs(639, 200, 15) && PixelIs(300, 479, 15));
  PrintPicture picture;
  std::string error;
  ASSERT_TRUE(DecodePrintJob(job, picture, error)) << error;
  int wrong = 0, dots = 0;
  for (int y = 13; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The frame is the border of the printed area: columns 0 and 639, and rows 13 and 479.
      const bool frame = x == 0 || x == 639 || y == 13 || y == 479;
      wrong += picture.DotAtScreen(x, y) != (frame || ShownValue(x, y) != 0);
      dots += ShownValue(x, y) != 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(dots, 1000) << "the circuit and the grid show";
  EXPECT_EQ(printerKind, LASER_INK);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(PrintingTest, DotMatrixChoiceThenPrint) {
  DrawSomeCircuit();
  ASSERT_TRUE(Print(Script().Key('d').Key('P')));
  EXPECT_EQ(printerKind, DOT_MATRIX);
  const std::string job = Job();
  ASSERT_EQ(job.size(), DOT_MATRIX_SIZE);
  // Band 0 starts with column 639, a full frame column, so bit 7 is set in every byte.
  for (int c = 0; c < 467; ++c) ASSERT_TRUE(BandData(job, 0, c) & 0x80) << "first band, byte " << c;
  for (int b = 0; b < 80; ++b) {
    // Bytes 0 and 466 are screen rows 13 and 479, which the frame fills across all eight columns
    // of each band.
    EXPECT_EQ(BandData(job, b, 0), 0xFF) << "band " << b;
    EXPECT_EQ(BandData(job, b, 466), 0xFF) << "band " << b;
  }
  PrintPicture picture;
  std::string error;
  ASSERT_TRUE(DecodePrintJob(job, picture, error)) << error;
  int wrong = 0;
  for (int y = 13; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      wrong += picture.DotAtScreen(x, y) != (x == 0 || x == 639 || y == 13 || y == 479 || ShownValue(x, y) != 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(PrintingTest, DialogShowsTheChoiceAndKeepsItAfterCancel) {
  RedrawAll();
  std::vector<std::string> seen;
  auto look = [&] {
    std::string s;
    // An upper-case letter means that radio button is on, lower case means off, and "?" means
    // neither image is drawn.
    s += ImageShown(144, 121, artwork.radioOnImage) ? "L" : ImageShown(144, 121, artwork.radioOffImage) ? "l" : "?";
    s += ImageShown(144, 133, artwork.radioOnImage) ? "D" : ImageShown(144, 133, artwork.radioOffImage) ? "d" : "?";
    seen.push_back(s);
  };
  ASSERT_TRUE(Print(Script().Call(look).Key('D').Call(look).Key(KEY_ESC)));
  EXPECT_EQ(printerKind, DOT_MATRIX);
  EXPECT_FALSE(JobWritten()) << "cancelled: nothing printed";
  // The next dialog opens with Dot matrix chosen; L switches back.
  ASSERT_TRUE(Print(Script().Call(look).Key('L').Call(look).Key('l').Call(look).Key(KEY_ESC)));
  // The first dialog opens with Laser chosen. 'D' switches to Dot matrix, and the choice survives
  // Esc. In the second dialog 'L' switches back, and 'l' works as well.
  EXPECT_EQ(seen, (std::vector<std::string>{"Ld", "lD", "lD", "Ld", "Ld"}));
  EXPECT_EQ(printerKind, LASER_INK);
  EXPECT_FALSE(JobWritten());
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(PrintingTest, DrawsTheDialog) {
  RedrawAll();
  bool checked = false;
  ASSERT_TRUE(Print(Script()
                        .Call([&] {
                          checked = true;
                          // The client area spans x 120..275, y 84..191.
                          EXPECT_TRUE(PixelIs(120, 84, 15));
                          EXPECT_TRUE(PixelIs(275, 191, 15));
                          const std::string texts[] = {"Select printer:", "Laser/Ink", "Dot matrix"};
                          // Glyphs are 6 pixels apart. The two choices sit 12 pixels apart under
                          // the heading.
                          const int xs[] = {126, 162, 162}, ys[] = {96, 120, 132};
                          for (int t = 0; t < 3; ++t)
                            for (size_t i = 0; i < texts[t].size(); ++i)
                              EXPECT_TRUE(GlyphInkShown(xs[t] + 6 * static_cast<int>(i), ys[t], texts[t][i]))
                                  << texts[t] << " " << i;
                          // Each choice's first letter is underlined five pixels wide, marking its
                          // key.
                          for (int x = 162; x <= 166; ++x) {
                            EXPECT_TRUE(PixelIs(x, 130, 0)) << "L underlined at " << x;
                            EXPECT_TRUE(PixelIs(x, 142, 0)) << "D underlined at " << x;
                          }
                          EXPECT_TRUE(ImageShown(210, 168, artwork.dialogButtonImages[2]));
                          EXPECT_TRUE(ImageShown(144, 168, artwork.dialogButtonImages[3]));
                          EXPECT_TRUE(ImageShown(262, 66, artwork.closeBoxImage));
                        })
                        .Key(KEY_ESC)));
  EXPECT_TRUE(checked);
  DumpScreenOnFailure("print-dialog");
}

TEST_F(PrintingTest, ButtonsActLikeTheirKeys) {
  RedrawAll();
  // Clicking a radio button changes the choice, and clicking Cancel or the close box writes no
  // job.
  ASSERT_TRUE(Print(Script().Click(DOT_PX, DOT_PY).Click(CANCEL_PX, CANCEL_PY)));
  EXPECT_EQ(printerKind, DOT_MATRIX);
  EXPECT_FALSE(JobWritten());
  ASSERT_TRUE(Print(Script().Click(LASER_PX, LASER_PY).Click(CLOSE_PX, CLOSE_PY)));
  EXPECT_EQ(printerKind, LASER_INK);
  EXPECT_FALSE(JobWritten());
  ASSERT_TRUE(Print(Script().Click(DOT_PX, DOT_PY).Click(PRINT_PX, PRINT_PY)));
  EXPECT_EQ(Job().size(), DOT_MATRIX_SIZE);
}

TEST_F(PrintingTest, UnknownKeysBeepAndChangeNothing) {
  RedrawAll();
  // Each of the three keys beeps and the dialog stays open, so the script runs out and Print
  // returns false. Enter does not print here.
  EXPECT_FALSE(Print(Script().Key('x').Key(KEY_ENTER).Key('q')));
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(printerKind, LASER_INK);
  EXPECT_FALSE(JobWritten());
  // The dialog is still open after them: a later Esc closes it.
  ResetServices();
  EXPECT_TRUE(Print(Script().Key('x').Key(KEY_ESC)));
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(PrintingTest, KeysTypedWhilePrintingStayForLater) {
  DrawSomeCircuit();
  // Keys pushed before the dialog opens are read in order: 'p' answers the dialog, and 'g' must
  // still be waiting afterwards.
  PushKey('p');
  PushKey('g');  // typed ahead: waits in the buffer while the page goes out
  ASSERT_TRUE(Print(Script()));
  EXPECT_EQ(Job().size(), LASER_SIZE);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'g');
}

TEST_F(PrintingTest, ChoiceLastsUntilTheProgramStartsAgain) {
  RedrawAll();
  ASSERT_TRUE(Print(Script().Key('d').Key(KEY_ESC)));
  EXPECT_EQ(printerKind, DOT_MATRIX);
  // The printer choice is program state, so resetting it brings back the laser default.
  ResetProgramState();
  EXPECT_EQ(printerKind, LASER_INK);
}

// Without VOLTARIX_PRINTER each job is a new file, numbered on from the
// files already there and never written over one.
TEST_F(PrintingTest, WithoutADestinationEachJobIsANewFile) {
  // File names are PRINT plus a three-digit number, ending .PCL for laser and .PRN for dot matrix.
  // PRINT002 already exists, so it is skipped and left untouched.
  unsetenv(PRINTER_VARIABLE);
  ClearScreen();
  WriteFileBytes("PRINT002.PCL", "keep me");
  PrintLaser();
  PrintDotMatrix();
  PrintLaser();
  EXPECT_EQ(ReadFileBytes("PRINT001.PCL").size(), LASER_SIZE);
  EXPECT_EQ(ReadFileBytes("PRINT002.PCL"), "keep me");
  EXPECT_EQ(ReadFileBytes("PRINT003.PRN").size(), DOT_MATRIX_SIZE);
  EXPECT_EQ(ReadFileBytes("PRINT004.PCL").size(), LASER_SIZE);
  EXPECT_EQ(LastPrintDestination(), "PRINT004.PCL");
  EXPECT_EQ(Beeps(), 0);

  setenv(PRINTER_VARIABLE, "", 1);  // empty counts as not set
  PrintDotMatrix();
  EXPECT_EQ(ReadFileBytes("PRINT005.PRN").size(), DOT_MATRIX_SIZE);
}

TEST_F(PrintingTest, JobCanBePipedToACommand) {
  const std::string out = scratch + "/piped.bin";
  // A destination starting with "|" is run as a command, and the job is written to its input.
  setenv(PRINTER_VARIABLE, ("|cat > '" + out + "'").c_str(), 1);
  ClearScreen();
  PlotPixel(639, 13, 15);
  PrintLaser();
  EXPECT_EQ(Beeps(), 0);
  const std::string job = ReadFileBytes(out);
  ASSERT_EQ(job.size(), LASER_SIZE);
  EXPECT_EQ(LaserData(job, 0, 0), 0x80);
}

TEST_F(PrintingTest, UnusableDestinationBeepsAndLosesNothing) {
  DrawSomeCircuit();
  // Marking the circuit modified checks that a failed print leaves the circuit's contents and
  // modified flag as they were.
  circuit.modified = TRUE_VALUE;
  const int count = circuit.count;
  const std::string cases[] = {
      scratch + "/no/such/folder/job.bin",  // cannot be opened
      "|exit 3",                             // the command fails
      "|",                                   // no command at all
      scratch,                               // a folder
  };
  for (const std::string& destination : cases) {
    SCOPED_TRACE(destination);
    setenv(PRINTER_VARIABLE, destination.c_str(), 1);
    ResetServices();
    ShowPointer(true);
    // Each failed destination beeps once but keeps the Dot matrix choice.
    ASSERT_TRUE(Print(Script().Key('d').Key('p')));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(printerKind, DOT_MATRIX) << "the choice stays";
    EXPECT_EQ(circuit.count, count);
    EXPECT_TRUE(circuit.modified);
  }
  // The next job goes out whole once the destination works.
  setenv(PRINTER_VARIABLE, jobPath.c_str(), 1);
  ResetServices();
  ASSERT_TRUE(Print(Script().Key('p')));
  EXPECT_EQ(Beeps(), 0);
  // The earlier failures left nothing half-written, so the file holds exactly one dot-matrix job.
  EXPECT_EQ(Job().size(), DOT_MATRIX_SIZE);
}

// Malformed jobs are refused with a message naming the place.
TEST_F(PrintingTest, DecoderRefusesMalformedJobs) {
  ClearScreen();
  PlotPixel(100, 100, 15);
  PrintLaser();
  const std::string laser = Job();
  std::remove(jobPath.c_str());
  PrintDotMatrix();
  const std::string dot = Job();
  PrintPicture picture;
  std::string error;
  ASSERT_TRUE(DecodePrintJob(laser, picture, error)) << error;
  ASSERT_TRUE(DecodePrintJob(dot, picture, error)) << error;
  EXPECT_TRUE(picture.DotAtScreen(100, 100));

  // with returns a copy of s with bytes written over it from offset at, keeping the length the
  // same.
  auto with = [](std::string s, size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
  // The last data byte of the last row is offset 466, below which padding bits lie. Setting bit 0
  // there marks a row below the screen.
  const size_t lastLaserByte = LASER_HEADER + 639 * LASER_ROW + 6 + 58;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // a part of the error
  } cases[] = {
      {"empty", "", "no print job"},
      {"not a job", "hello", "not a print job"},
      {"laser cut short in a row", laser.substr(0, LASER_HEADER + 10 * LASER_ROW + 30), "ends inside raster row 10"},
      {"laser without its end", laser.substr(0, LASER_SIZE - 3), "form feed"},
      {"laser row of 58 bytes", with(laser, LASER_HEADER + 5 * LASER_ROW + 3, "58"), "raster row 5 has 58 bytes"},
      {"laser row without a number", with(laser, LASER_HEADER + 3, "W"), "decimal number"},
      {"laser wrong resolution", with(laser, 5, "1"), "raster resolution"},
      {"laser dot below the screen", with(laser, lastLaserByte, "\x01"), "below the screen"},
      {"laser with bytes after it", laser + "x", "follow the end"},
      {"dot matrix band of 466 columns", with(dot, DOT_MATRIX_HEADER + 2 * DOT_MATRIX_BAND + 2, "\xD2"),
       "band 2 has 466 columns"},
      {"dot matrix band without CR LF", with(dot, DOT_MATRIX_HEADER + 4 + 467, "\n\r"), "line end of band 0"},
      {"dot matrix cut short", dot.substr(0, 1000), "ends inside band 2"},
      {"dot matrix wrong spacing", with(dot, 4, "\x09"), "line spacing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(DecodePrintJob(c.bytes, picture, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Every error message starts with "byte ", naming the position where decoding stopped.
    EXPECT_EQ(error.rfind("byte ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace vtx::test
