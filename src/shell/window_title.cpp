#include "shell/window_title.h"

namespace vtx {

std::string WindowTitle(std::string_view fileName, bool modified, std::string_view printedTo) {
  std::string title;
  if (!fileName.empty() && fileName.front() != '.') {
    title = fileName;
    if (modified) title += '*';
    title += " - ";
  } else if (modified) {
    // Work that has no file yet is worth a mark too: it is lost if not saved.
    title = "new circuit* - ";
  }
  if (!printedTo.empty()) {
    // A command destination ("|lpr") reads as the command's name.
    if (printedTo.front() == '|') printedTo.remove_prefix(1);
    title += "printed to ";
    title += printedTo;
    title += " - ";
  }
  return title + "Voltarix";
}

}  // namespace vtx
