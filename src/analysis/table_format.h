// Tables as text: aligned columns, CSV (the form expected tables are read
// in), Markdown or a LaTeX tabular, line by line to a stream or into a
// string.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::analysis {

enum class Format { TEXT, CSV, MARKDOWN, LATEX };

// "text", "csv", "markdown" or "latex"; Failure (2) otherwise.
Format ParseFormat(const std::string& word);

// One CSV field, quoted only when it must be.
std::string CsvField(const std::string& text);

// UTF-8 text for LaTeX: its special characters written as commands.
std::string LatexText(const std::string& text);

// A JSON string literal of UTF-8 text; a byte that is not part of UTF-8
// (a file name may hold any byte) becomes U+FFFD, so the literal is always
// valid JSON. HexBytes gives such a text's exact bytes.
std::string JsonString(std::string_view text);
bool IsUtf8(std::string_view text);
// Two lowercase hex digits per byte.
std::string HexBytes(std::string_view text);

// Text for one line of output, whatever it holds: a backslash becomes \\,
// a control character (a newline among them) or a byte that is not part of
// UTF-8 becomes \xHH, so the line cannot be split or forged.
std::string OneLine(std::string_view text);

// Writes a table line by line. Text aligns the columns and draws a bar
// between the first `divider` columns and the rest (0: none); CSV quotes a
// name only when it must; Markdown writes a pipe table; LaTeX a tabular
// with a rule under the header and the bar as a vertical rule, which End
// closes.
class TableWriter {
 public:
  TableWriter(std::FILE* out, Format format, std::vector<std::string> headers, size_t divider,
              std::vector<size_t> minWidths = {});
  // The same lines appended to `text` instead.
  TableWriter(std::string* text, Format format, std::vector<std::string> headers, size_t divider,
              std::vector<size_t> minWidths = {});
  void Header();
  void Row(const std::vector<std::string>& cells);
  // After the last row.
  void End();

 private:
  void Line(const std::string& line);

  std::FILE* out = nullptr;
  std::string* text = nullptr;
  Format format;
  std::vector<std::string> headers;
  size_t divider;
  std::vector<size_t> widths;
};

}  // namespace vtx::analysis
