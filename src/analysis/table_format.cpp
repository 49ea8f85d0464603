// Tables as text, and strings for JSON.
#include "analysis/table_format.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/failure.h"
#include "analysis/signals.h"

namespace vtx::analysis {

// Accepts "md" and "tex" as short forms; any other word is a Failure with status STATUS_BAD_INPUT
// that lists the four names.
Format ParseFormat(const std::string& word) {
  if (word == "text") return Format::TEXT;
  if (word == "csv") return Format::CSV;
  if (word == "markdown" || word == "md") return Format::MARKDOWN;
  if (word == "latex" || word == "tex") return Format::LATEX;
  throw Failure{STATUS_BAD_INPUT, "unknown format \"" + word + "\": text, csv, markdown or latex"};
}

// A field is quoted when it holds a comma, semicolon, double quote or tab, is empty, starts or
// ends with a blank, or starts with '#'; inside the quotes each double quote is doubled, so a"b
// becomes "a""b".
std::string CsvField(const std::string& text) {
  bool quote = text.find_first_of(",;\"\t") != std::string::npos || text.empty() || text.front() == ' ' ||
               text.back() == ' ' || text.front() == '#';
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

namespace {

std::string MarkdownCell(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

std::string LatexText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '$': out += "\\$"; break;
      case '&': out += "\\&"; break;
      case '#': out += "\\#"; break;
      case '%': out += "\\%"; break;
      case '_': out += "\\_"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      // The default font encoding has no glyphs of their own for these.
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '|': out += "\\textbar{}"; break;
      default: out += c;
    }
  }
  return out;
}

// Delegates with a null string so the widths are set up in one place, then sets the file. Only the
// file receives lines.
TableWriter::TableWriter(std::FILE* out, Format format, std::vector<std::string> headers, size_t divider,
                         std::vector<size_t> minWidths)
    : TableWriter(static_cast<std::string*>(nullptr), format, std::move(headers), divider, std::move(minWidths)) {
  this->out = out;
}

TableWriter::TableWriter(std::string* text, Format format, std::vector<std::string> headers, size_t divider,
                         std::vector<size_t> minWidths)
    : text(text), format(format), headers(std::move(headers)), divider(divider) {
  // Each width starts at its header's character count, at least 1, and is raised to the matching
  // entry of minWidths; entries past the headers are ignored. Widths never grow afterwards, so a
  // wider cell simply gets no padding.
  widths.resize(this->headers.size(), 1);
  for (size_t i = 0; i < widths.size(); ++i) {
    widths[i] = std::max<size_t>(1, DisplayWidth(this->headers[i]));
    if (i < minWidths.size()) widths[i] = std::max(widths[i], minWidths[i]);
  }
}

// For LaTeX, a rule goes before column `divider` but never before column 0: three headers with
// divider 2 give "cc|c". The markdown dash line uses max(3, width) + 2 dashes per column, which
// matches a cell's "| " or " | " lead-in plus its padded content.
void TableWriter::Header() {
  if (format == Format::LATEX) {
    std::string columns;
    for (size_t i = 0; i < headers.size(); ++i) columns += std::string(i > 0 && i == divider ? "|" : "") + "c";
    Line("\\begin{tabular}{" + columns + "}");
  }
  Row(headers);
  if (format == Format::LATEX) Line("\\hline");
  if (format == Format::MARKDOWN) {
    std::string line = "|";
    for (size_t i = 0; i < headers.size(); ++i) line += std::string(std::max<size_t>(3, widths[i]) + 2, '-') + "|";
    Line(line);
  }
}

// Padding is counted in characters, not bytes, so UTF-8 names line up. Because widths[i] is
// indexed, a row may have at most as many cells as there are headers.
void TableWriter::Row(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string& cell = cells[i];
    const size_t pad = widths[i] > DisplayWidth(cell) ? widths[i] - DisplayWidth(cell) : 0;
    switch (format) {
      case Format::CSV:
        if (i > 0) line += ',';
        line += CsvField(cell);
        break;
      case Format::MARKDOWN:
        // Markdown cells are padded to at least 3 characters. For example, width 1 and cell "x"
        // gives "| x  ", the same span as its five dashes.
        line += (i == 0 ? "| " : " | ") + MarkdownCell(cell) + std::string(pad + (widths[i] < 3 ? 3 - widths[i] : 0), ' ');
        if (i + 1 == cells.size()) line += " |";
        break;
      case Format::TEXT:
        if (i > 0) line += i == divider ? " | " : "  ";
        line += cell;
        // The last text cell gets no padding, so lines carry no trailing blanks.
        if (i + 1 < cells.size()) line += std::string(pad, ' ');
        break;
      case Format::LATEX:
        if (i > 0) line += " & ";
        line += LatexText(cell);
        if (i + 1 == cells.size()) line += " \\\\";
        break;
    }
  }
  Line(line);
}

// Only LaTeX has anything to close.
void TableWriter::End() {
  if (format == Format::LATEX) Line("\\end{tabular}");
}

// Writes to whichever sinks are set, or to both when both are.
void TableWriter::Line(const std::string& line) {
  if (out) std::fprintf(out, "%s\n", line.c_str());
  if (text) *text += line + "\n";
}

namespace {

// The length of the UTF-8 sequence at the start of `text` (overlong forms,
// surrogates and code points beyond U+10FFFF are not UTF-8), or 0.
size_t Utf8Sequence(std::string_view text) {
  // Reads text[0] without a check, so the text must not be empty. The second byte's range is
  // narrowed to reject overlong forms and out-of-range values. After E0 it must be A0..BF, after
  // ED 80..9F (so the surrogate ED A0 80 returns 0), after F0 90..BF, and after F4 80..8F. Lead
  // bytes C0, C1 and F5..FF return 0.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // The remaining continuation bytes only need the form 10xxxxxx.
  if (text.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

// Empty text counts as UTF-8.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Sequence(text.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Backslashes are doubled so that an escape in the output cannot be mistaken for text. Bad or
// control bytes and DEL become \xHH one byte at a time, so "a\nb" becomes "a\x0Ab". Valid
// sequences are copied whole.
std::string OneLine(std::string_view text) {
  std::string out;
  char escape[8];
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Sequence(text.substr(i));
    if (c == '\\') {
      out += "\\\\";
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Sequence(text.substr(i));
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (n == 0) {
      out += "\\ufffd";  // not UTF-8: the replacement character
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

// Two lowercase digits per byte, high half first: "A" gives "41".
std::string HexBytes(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace vtx::analysis
