// The text the desktop shows for the program's window: the file and an
// unsaved mark the way desktop programs write them ("ADDER.VTX* - Voltarix",
// "Voltarix" alone when there is no file), and for a while a notice: where a
// print job went ("ADDER.VTX - printed to PRINT003.PCL - Voltarix") or why a
// command was refused ("ADDER.VTX - nothing selected - Voltarix").
#pragma once
#include <string>
#include <string_view>

namespace vtx {

// Main-loop passes (two retraces each) a notice stays: four seconds.
constexpr int NOTICE_PASSES = 120;

// The file and its unsaved mark as the title begins with them: "ADDER.VTX",
// "ADDER.VTX*", "new circuit*" for unsaved work without a file, empty when
// there is neither. fileName as the program keeps it ('.' first when there
// is none).
std::string FileCue(std::string_view fileName, bool modified);
// The notice after a print job went to `destination`.
std::string PrintNotice(std::string_view destination);
// notice empty when none is due.
std::string WindowTitle(std::string_view fileName, bool modified, std::string_view notice);

}  // namespace vtx
