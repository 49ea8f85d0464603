#include "shell/window_title.h"

namespace vtx {

std::string FileCue(std::string_view fileName, bool modified) {
  if (!fileName.empty() && fileName.front() != '.') return std::string(fileName) + (modified ? "*" : "");
  // Work that has no file yet is worth a mark too: it is lost if not saved.
  return modified ? "new circuit*" : "";
}

std::string PrintNotice(std::string_view destination) { return "printed to " + std::string(destination); }

std::string WindowTitle(std::string_view fileName, bool modified, std::string_view notice) {
  std::string title = FileCue(fileName, modified);
  if (!title.empty()) title += " - ";
  if (!notice.empty()) {
    title += notice;
    title += " - ";
  }
  return title + "Voltarix";
}

}  // namespace vtx
