#include "io/circuit_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "io/circuit_file.h"
#include "model/circuit.h"

namespace vtx {

namespace {

constexpr int NUMBERS_PER_OBJECT = 6;
constexpr char END_MARK = 0x1A;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number as ReadNumber returned it, with where it stood in the text.
struct Number {
  int16_t value = 0;
  int line = 0;
  size_t end = 0;        // offset just past its last digit (or past its 0x1A)
  bool endMark = false;  // a lone 0x1A byte inside the file, which reads as 0
  bool fits = true;      // the digits as written fit 16 bits
  std::string written;   // the digits as written, for messages
};

// Reads the numbers with ReadNumber itself, over the text in memory, and
// works out from the offsets it leaves where each one stood. Any character
// ReadNumber treats as a separator can only end a number, so the digits just
// before the position it stops at are that number's digits.
class NumberReader {
 public:
  explicit NumberReader(std::string_view bytes) : text(bytes) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') lineEnds.push_back(i);
    if (!text.empty()) file = fmemopen(text.data(), text.size(), "r");
  }
  ~NumberReader() {
    if (file) std::fclose(file);
  }
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;

  // False at the physical end of the text, where ReadNumber would read 0
  // from no digits at all.
  bool Next(Number& n) {
    if (!file) return false;
    const long startOffset = std::ftell(file);
    const int16_t value = ReadNumber(file);
    const long stopOffset = std::ftell(file);
    if (startOffset < 0 || stopOffset < 0) return false;
    const size_t start = static_cast<size_t>(startOffset), stop = static_cast<size_t>(stopOffset);
    const bool anyDigit = std::any_of(text.begin() + static_cast<long>(start),
                                      text.begin() + static_cast<long>(stop), IsDigit);
    n = Number{};
    n.value = value;
    if (!anyDigit) {
      if (stop >= text.size()) return false;
      n.endMark = true;  // ReadNumber met a 0x1A byte before any digit
      n.end = stop;
      n.line = LineAt(stop - 1);
      return true;
    }
    // The character that ended the number was consumed unless the text ran out.
    size_t end = stop;
    if (!IsDigit(text[end - 1]) && text[end - 1] != '_') --end;
    size_t begin = end;
    while (begin > start && (IsDigit(text[begin - 1]) || text[begin - 1] == '_')) --begin;
    long magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
      if (!IsDigit(text[i])) continue;
      n.written += text[i];
      magnitude = std::min(magnitude * 10 + (text[i] - '0'), 1000000L);
    }
    const bool minus = begin > 0 && text[begin - 1] == '-';
    if (minus) n.written.insert(0, "-");
    n.fits = magnitude <= 32767 || (magnitude == 32768 && minus);
    n.end = end;
    n.line = LineAt(end - 1);
    return true;
  }

  int LineAt(size_t offset) const {
    return 1 + static_cast<int>(std::lower_bound(lineEnds.begin(), lineEnds.end(), offset) - lineEnds.begin());
  }
  // The last line that holds anything (a final line end starts no new line).
  int LastLine() const { return text.empty() ? 1 : LineAt(text.size() - 1); }
  const std::string& Text() const { return text; }

 private:
  std::string text;
  std::vector<size_t> lineEnds;
  std::FILE* file = nullptr;
};

std::string Describe(char c) {
  const auto u = static_cast<unsigned char>(c);
  char buf[32];
  if (u >= 0x21 && u < 0x7F)
    std::snprintf(buf, sizeof buf, "character '%c'", c);
  else
    std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
  return buf;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

bool IsValidType(int type) { return type >= AND && type <= LABEL; }

struct Row {
  Number field[NUMBERS_PER_OBJECT];
  int Line() const { return field[0].line; }
  int Type() const { return field[0].value; }
};

class Checker {
 public:
  Checker(std::string_view bytes, size_t maxProblems) : reader(bytes), limit(maxProblems) {}

  std::vector<CircuitProblem> Run() {
    const std::string& text = reader.Text();
    if (text.empty()) {
      Report(1, "the file is empty: its first line must hold the number of objects");
      return Finish();
    }
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
      Report(reader.LineAt(nul), "this is not a circuit file: it holds binary data");
      return Finish();
    }
    if (ReadObjects()) {
      CheckCharacters(lastEnd);
      CheckRows();
      CheckTail();
    } else {
      CheckCharacters(text.size());
    }
    return Finish();
  }

 private:
  void Report(int line, std::string message) {
    if (problems.size() < limit) problems.push_back({line, std::move(message)});
  }

  std::vector<CircuitProblem> Finish() {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const CircuitProblem& a, const CircuitProblem& b) { return a.line < b.line; });
    return std::move(problems);
  }

  // The reader takes anything but digits, '-', '_' and 0x1A as a separator;
  // a file the program wrote holds only TABs and line ends between numbers.
  // Letters and the like are reported once per line: they are typing mistakes.
  void CheckCharacters(size_t upTo) {
    const std::string& text = reader.Text();
    int reportedLine = 0;
    for (size_t i = 0; i < upTo; ++i) {
      const char c = text[i];
      if (IsDigit(c) || c == '-' || c == '_' || c == END_MARK || IsSeparator(c)) continue;
      const int line = reader.LineAt(i);
      if (line == reportedLine) continue;
      reportedLine = line;
      Report(line, "unexpected " + Describe(c) + ": a line holds numbers separated by TABs or blanks");
    }
  }

  void CheckNumber(const Number& n, const char* what) {
    if (n.endMark) {
      Report(n.line, std::string("a byte 0x1A (end-of-file mark) inside the file reads as ") + what + " 0");
    } else if (!n.fits) {
      Report(n.line, std::string(what) + " " + n.written + " does not fit 16 bits (-32768 to 32767): it reads as " +
                         std::to_string(n.value));
    }
  }

  // Reads the count and the rows; false when the rest cannot be checked.
  bool ReadObjects() {
    if (!reader.Next(countNumber)) {
      Report(reader.LastLine(), "no numbers in the file: its first line must hold the number of objects");
      return false;
    }
    CheckNumber(countNumber, "the number of objects");
    const int n = countNumber.value;
    if (n < 0 || n > MAX_OBJECTS) {
      Report(countNumber.line, "the number of objects is " + std::to_string(n) + "; a circuit holds 0 to " +
                                   std::to_string(MAX_OBJECTS));
      return false;
    }
    rows.resize(static_cast<size_t>(n));
    int previousLine = countNumber.line;
    lastEnd = countNumber.end;
    for (int i = 0; i < n; ++i) {
      Row& row = rows[static_cast<size_t>(i)];
      for (int k = 0; k < NUMBERS_PER_OBJECT; ++k) {
        if (reader.Next(row.field[k])) continue;
        if (k == 0) {
          Report(reader.LastLine(), "the file ends after " + std::to_string(i) + " of the " + std::to_string(n) +
                                        " objects that line " + std::to_string(countNumber.line) + " announces");
        } else {
          Report(row.Line(), "the file ends after " + std::to_string(k) +
                                 " of this object's 6 numbers (type, x, y, input A, input B, state)");
        }
        return false;
      }
      // Each object on a line of its own, so that a line number names one
      // object; a missing or extra number would shift every later object.
      if (row.Line() == previousLine) {
        Report(previousLine, i == 0 ? "the number of objects must stand alone on the first line"
                                    : "more than 6 numbers on this line: each object has a line of its own "
                                      "(type, x, y, input A, input B, state)");
        return false;
      }
      if (row.field[NUMBERS_PER_OBJECT - 1].line != row.Line()) {
        int onLine = 0;
        while (onLine < NUMBERS_PER_OBJECT && row.field[onLine].line == row.Line()) ++onLine;
        Report(row.Line(), std::to_string(onLine) + " number" + (onLine == 1 ? "" : "s") +
                               " on this line: an object's line holds 6 (type, x, y, input A, input B, state)");
        return false;
      }
      previousLine = row.Line();
      lastEnd = row.field[NUMBERS_PER_OBJECT - 1].end;
      static const char* const names[NUMBERS_PER_OBJECT] = {"type", "x", "y", "input A", "input B", "state"};
      for (int k = 0; k < NUMBERS_PER_OBJECT; ++k) CheckNumber(row.field[k], names[k]);
    }
    return true;
  }

  void CheckReference(const Row& row, const Number& ref, const char* input) {
    const int n = static_cast<int>(rows.size());
    const int r = ref.value;
    if (r == -1) return;
    std::string head = std::string(input) + " ";
    if (r < -1 || r >= n) {
      Report(row.Line(), head + (r < 0 ? "is " : "names object ") + std::to_string(r) +
                             ": an input holds -1 (unconnected) or an object number from 0 to " + std::to_string(n - 1));
      return;
    }
    const Row& source = rows[static_cast<size_t>(r)];
    if (source.Type() == LABEL) {
      Report(row.Line(), head + "names object " + std::to_string(r) + ", a LABEL on line " +
                             std::to_string(source.Line()) + ": a label has no output");
    } else if (!IsValidType(source.Type())) {
      Report(row.Line(), head + "names object " + std::to_string(r) + " on line " + std::to_string(source.Line()) +
                             ", which is not an object");
    }
  }

  void CheckRows() {
    for (const Row& row : rows) {
      const int type = row.Type();
      if (!IsValidType(type)) {
        Report(row.Line(), "type " + std::to_string(type) + " is not an object type (1 to 16)");
        continue;
      }
      if (type == LABEL) continue;  // its last three numbers are text
      CheckReference(row, row.field[3], "input A");
      CheckReference(row, row.field[4], "input B");
      const int state = row.field[5].value;
      if (state != TRUE_VALUE && state != FALSE_VALUE)
        Report(row.Line(), "state " + std::to_string(state) + " is neither true (-1) nor false (0)");
    }
  }

  void CheckTail() {
    Number extra;
    if (reader.Next(extra)) {
      Report(extra.line, "numbers after the last object: line " + std::to_string(countNumber.line) +
                             " announces " + std::to_string(rows.size()) + " objects");
      return;
    }
    // Blanks and line ends may follow; so may end-of-file marks, as the last bytes.
    const std::string& text = reader.Text();
    size_t end = text.size();
    while (end > lastEnd && text[end - 1] == END_MARK) --end;
    for (size_t i = lastEnd; i < end; ++i) {
      if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') continue;
      Report(reader.LineAt(i), "unexpected " + Describe(text[i]) + " after the last object");
      return;
    }
  }

  NumberReader reader;
  size_t limit;
  std::vector<CircuitProblem> problems;
  Number countNumber;
  std::vector<Row> rows;
  size_t lastEnd = 0;
};

}  // namespace

std::vector<CircuitProblem> CheckCircuitText(std::string_view bytes, size_t maxProblems) {
  return Checker(bytes, maxProblems).Run();
}

}  // namespace vtx
