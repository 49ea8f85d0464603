// The text the desktop shows for the program's window: the file and an
// unsaved mark the way desktop programs write them ("ADDER.VTX* - Voltarix",
// "Voltarix" alone when there is no file), and after a print job for a
// while where it went ("ADDER.VTX - printed to PRINT003.PCL - Voltarix").
#pragma once
#include <string>
#include <string_view>

namespace vtx {

// Main-loop passes (two retraces each) the print notice stays: four seconds.
constexpr int PRINT_NOTICE_PASSES = 120;

// fileName as the program keeps it ('.' first when there is none);
// printedTo empty when no notice is due.
std::string WindowTitle(std::string_view fileName, bool modified, std::string_view printedTo);

}  // namespace vtx
