// Tables as text, and strings for JSON.
#include "analysis/table_format.h"

#include <algorithm>
#include <string>

#include "analysis/failure.h"
#include "analysis/signals.h"

namespace vtx::analysis {

Format ParseFormat(const std::string& word) {
  if (word == "text") return Format::TEXT;
  if (word == "csv") return Format::CSV;
  if (word == "markdown" || word == "md") return Format::MARKDOWN;
  if (word == "latex" || word == "tex") return Format::LATEX;
  throw Failure{STATUS_BAD_INPUT, "unknown format \"" + word + "\": text, csv, markdown or latex"};
}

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

TableWriter::TableWriter(std::FILE* out, Format format, std::vector<std::string> headers, size_t divider,
                         std::vector<size_t> minWidths)
    : TableWriter(static_cast<std::string*>(nullptr), format, std::move(headers), divider, std::move(minWidths)) {
  this->out = out;
}

TableWriter::TableWriter(std::string* text, Format format, std::vector<std::string> headers, size_t divider,
                         std::vector<size_t> minWidths)
    : text(text), format(format), headers(std::move(headers)), divider(divider) {
  widths.resize(this->headers.size(), 1);
  for (size_t i = 0; i < widths.size(); ++i) {
    widths[i] = std::max<size_t>(1, DisplayWidth(this->headers[i]));
    if (i < minWidths.size()) widths[i] = std::max(widths[i], minWidths[i]);
  }
}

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
        line += (i == 0 ? "| " : " | ") + MarkdownCell(cell) + std::string(pad + (widths[i] < 3 ? 3 - widths[i] : 0), ' ');
        if (i + 1 == cells.size()) line += " |";
        break;
      case Format::TEXT:
        if (i > 0) line += i == divider ? " | " : "  ";
        line += cell;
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

void TableWriter::End() {
  if (format == Format::LATEX) Line("\\end{tabular}");
}

void TableWriter::Line(const std::string& line) {
  if (out) std::fprintf(out, "%s\n", line.c_str());
  if (text) *text += line + "\n";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

}  // namespace vtx::analysis
