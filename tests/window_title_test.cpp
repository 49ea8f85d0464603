/*
 * Checks how the window title is built, first with a table of file names, unsaved marks and
 * notices passed to WindowTitle and FileCue, then by running the whole program on a script. The
 * script records the machine's title after loading, editing, printing and saving, so the expected
 * list follows the title through those steps in order.
 */
#include "shell/window_title.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "io/printer_port.h"
#include "platform/headless.h"

namespace vtx::test {
namespace {

TEST(WindowTitle, NamesTheFileItsUnsavedMarkAndANotice) {
  // A file name of just ".VTX", like an empty one, gives no cue, so an unmodified title is only
  // the program name; modified, it reads "new circuit*". A notice sits between the cue and
  // "Voltarix", each part joined with " - ".
  struct Case { const char* file; bool modified; std::string notice; const char* cue; const char* title; } cases[] = {
      {".VTX", false, "", "", "Voltarix"},
      {".VTX", true, "", "new circuit*", "new circuit* - Voltarix"},  // no file yet, but work to lose
      {"ADDER.VTX", false, "", "ADDER.VTX", "ADDER.VTX - Voltarix"},
      {"ADDER.VTX", true, "", "ADDER.VTX*", "ADDER.VTX* - Voltarix"},
      {"ADDER.VTX", true, PrintNotice("PRINT003.PCL"), "ADDER.VTX*",
       "ADDER.VTX* - printed to PRINT003.PCL - Voltarix"},
      {".VTX", false, PrintNotice("PRINT001.PRN"), "", "printed to PRINT001.PRN - Voltarix"},
      {"A.VTX", false, PrintNotice("/dev/usb/lp0"), "A.VTX", "A.VTX - printed to /dev/usb/lp0 - Voltarix"},
      {"A.VTX", false, "nothing selected", "A.VTX", "A.VTX - nothing selected - Voltarix"},
      {".VTX", true, "circuit full (500 parts)", "new circuit*", "new circuit* - circuit full (500 parts) - Voltarix"},
      {"", false, "", "", "Voltarix"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowTitle(c.file, c.modified, c.notice), c.title) << c.file << " " << c.notice;
    EXPECT_EQ(FileCue(c.file, c.modified), c.cue) << c.file;
  }
}

// The whole program: the title follows the file and its changes at once,
// and tells where a print job went for about four seconds (240 retraces).
class WindowTitleScenario : public ScenarioTest {};

TEST_F(WindowTitleScenario, FollowsTheFileChangesAndPrintJobs) {
  // With the printer variable unset, the laser print lands in a numbered file, PRINT001.PCL, whose
  // contents are checked at the end.
  unsetenv(PRINTER_VARIABLE);
  // A circuit of one object: the count row, then a single object row.
  WriteFileBytes("ADDER.VTX", "1\r\n1\t96\t40\t-1\t-1\t-1\r\n");
  std::vector<std::string> titles;
  auto look = [&] { titles.push_back(machine->title); };
  Script s;
  s.Wait(4).Call(look);
  // A key pressed over the drawing area changes the circuit, which the second title shows as the
  // asterisk.
  s.Move(300, 300).Key('a').Wait(4).Call(look);
  s.Key('p').Key('p').Wait(4).Call(look);   // the Print dialog, laser
  // 4 + 200 = 204 retraces since the print, still under the 240 the notice lasts.
  s.Wait(200).Call(look);                   // still within the notice
  // 4 + 200 + 60 = 264 retraces, past 240, so the notice is gone but the asterisk stays.
  s.Wait(60).Call(look);                    // past it
  s.Key(KEY_CTRL_S).Wait(4).Call(look);     // quick save
  s.Key(KEY_ESC);
  // Escape ends the run, which must exit with status 0.
  Outcome out = RunProgramOn(s, {"ADDER.VTX"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "ADDER.VTX - Voltarix",
                        "ADDER.VTX* - Voltarix",
                        "ADDER.VTX* - printed to PRINT001.PCL - Voltarix",
                        "ADDER.VTX* - printed to PRINT001.PCL - Voltarix",
                        "ADDER.VTX* - Voltarix",
                        "ADDER.VTX - Voltarix",
                    }));
  EXPECT_EQ(ReadFileBytes("PRINT001.PCL").empty(), false);
}

}  // namespace
}  // namespace vtx::test
