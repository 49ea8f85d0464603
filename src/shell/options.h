// The programs' options: a pass over the arguments before anything else that
// takes out the options, wherever they stand, and leaves the other arguments
// (the circuit file's name) in order for the start-up to join. A lone "--"
// ends the options; everything after it is part of the name.
//
// The configuration file $XDG_CONFIG_HOME/voltarix/voltarix.conf (or
// ~/.config/voltarix/voltarix.conf) may name the default palette in a line
// `palette=safe`; the command line wins over it.
#pragma once
#include <string>
#include <vector>

#include "display/palette.h"

namespace vtx {

struct ProgramOptions {
  Palette palette = Palette::CLASSIC;
  int scale = 0;          // a whole window scale; 0: the largest that fits
  bool fullScreen = false;
  // argv[0] and the arguments that are not options, ready for RunProgram.
  std::vector<char*> arguments;
};

constexpr int OPTIONS_RUN = -1;  // ParseProgramOptions: go on and run the program

// Reads the configuration file, then the options in argv. Returns OPTIONS_RUN
// to go on, or the exit status when the program should end here: 0 after
// --help or --version (written to standard output), 2 after a usage error
// (written to standard error). A bad line of the configuration file is told
// on standard error and skipped.
int ParseProgramOptions(int argc, char** argv, ProgramOptions& options);

// Where the configuration file is looked for; empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string ConfigurationPath();
// The text of the configuration file. False when there is none to apply:
// with `problem` empty when the file does not exist, else why it cannot be
// read (a folder, no permission), for a line naming the file.
bool ReadConfigurationFile(const std::string& path, std::string& text, std::string& problem);
// Applies the configuration text to `options`; each problem is one line
// "PATH:LINE: why" in `problems`.
void ReadConfiguration(const std::string& text, const std::string& path, ProgramOptions& options,
                       std::vector<std::string>& problems);

}  // namespace vtx
