/*
 * Turns a print job back into the dot picture of the screen below the top bar. DecodePrintJobAt
 * picks the language from the job's first two bytes and hands one Reader to DecodeLaser or
 * DecodeDotMatrix. Each of these expects the exact escape sequences, counts and row layout the
 * printing side sends, and sets dots in picture.dots. Reader owns the position and writes every
 * failure, prefixed with its byte offset, into the caller's error string. DecodePrintJob also
 * rejects any bytes left over after the job.
 */
#include "io/print_decode.h"

#include <algorithm>
#include <cstdio>

namespace vtx {

namespace {

constexpr int LAST_SCREEN_ROW = PRINT_PICTURE_TOP + PRINT_PICTURE_HEIGHT - 1;
constexpr int LASER_ROWS = PRINT_PICTURE_WIDTH;     // one raster row per screen column
// 59 bytes hold 472 bits for the 467 picture rows. A set bit among the last byte's 5 spare bits
// lands below the screen and is rejected.
constexpr int LASER_ROW_BYTES = 59;                 // ceil(467 / 8)
// 640 columns make 80 bands of 8 columns each.
constexpr int DOT_MATRIX_BANDS = PRINT_PICTURE_WIDTH / 8;

// Bytes are separated by spaces. ESC is shown by name, printable ASCII other than space as itself,
// and everything else (space included) as two hex digits. For example, "\x1B*b" becomes "ESC * b".
std::string Describe(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (!out.empty()) out += ' ';
    if (c == 0x1B) {
      out += "ESC";
    } else if (c > 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", c);
      out += hex;
    }
  }
  return out;
}

// Walks the job; every failure names the byte where it was found.
class Reader {
 public:
  Reader(std::string_view bytes, size_t pos, std::string& error) : bytes_(bytes), pos_(pos), error_(error) {}

  size_t Pos() const { return pos_; }

  bool Fail(const std::string& what) {
    error_ = "byte " + std::to_string(pos_) + ": " + what;
    return false;
  }

  bool Expect(std::string_view text, const std::string& where) {
    // Fails when too few bytes remain or when they differ from `text`.
    if (bytes_.size() - pos_ < text.size() || bytes_.substr(pos_, text.size()) != text) {
      // If the remaining bytes are a prefix of `text`, the job was cut short. For example, a job
      // ending in "\x1B*" where "\x1B*rB" is expected reports "ends before ESC * r B" rather than
      // a mismatch.
      if (bytes_.size() - pos_ < text.size() && bytes_.substr(pos_) == text.substr(0, bytes_.size() - pos_))
        return Fail("the job ends before " + Describe(text) + " (" + where + ")");
      const size_t n = std::min(text.size(), bytes_.size() - pos_);
      return Fail("expected " + Describe(text) + " (" + where + "), found " + Describe(bytes_.substr(pos_, n)));
    }
    pos_ += text.size();
    return true;
  }

  // A decimal number of one to five digits.
  bool Number(int& value, const std::string& where) {
    value = 0;
    size_t digits = 0;
    // Reading stops after five digits, so `value` stays at or below 99999. A sixth digit is left
    // for the next Expect, which then fails on it.
    while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9' && digits < 5) {
      value = value * 10 + (bytes_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    if (digits == 0) {
      if (pos_ == bytes_.size()) return Fail("the job ends before the number of " + where);
      return Fail("expected the decimal number of " + where + ", found " + Describe(bytes_.substr(pos_, 1)));
    }
    return true;
  }

  bool Take(size_t n, const uint8_t*& data, const std::string& where) {
    // The subtraction cannot wrap, because pos_ never passes the end: it starts clamped and
    // advances only after a length check.
    if (bytes_.size() - pos_ < n)
      return Fail("the job ends inside " + where + " (" + std::to_string(bytes_.size() - pos_) + " of " +
                  std::to_string(n) + " bytes)");
    data = reinterpret_cast<const uint8_t*>(bytes_.data() + pos_);
    pos_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_;
  std::string& error_;
};

bool DecodeLaser(Reader& in, PrintPicture& picture) {
  if (!in.Expect("\x1B" "E", "printer reset") || !in.Expect("\x1B*t75R", "raster resolution") ||
      !in.Expect("\x1B*p270x210Y", "cursor position") || !in.Expect("\x1B*r1A", "start of raster graphics"))
    return false;
  for (int r = 0; r < LASER_ROWS; ++r) {
    const std::string where = "raster row " + std::to_string(r);
    int length = 0;
    if (!in.Expect("\x1B*b", where)) return false;
    const size_t lengthAt = in.Pos();
    if (!in.Number(length, "bytes of " + where)) return false;
    if (length != LASER_ROW_BYTES)
      return in.Fail(where + " has " + std::to_string(length) + " bytes (written at byte " +
                     std::to_string(lengthAt) + "), not " + std::to_string(LASER_ROW_BYTES));
    if (!in.Expect("W", where)) return false;
    const uint8_t* data;
    if (!in.Take(LASER_ROW_BYTES, data, where)) return false;
    // Row r is screen column 639 - r, undoing the quarter turn. Row 0 is the right edge, and row
    // 639 is column 0.
    const int x = PRINT_PICTURE_WIDTH - 1 - r;
    for (int j = 0; j < LASER_ROW_BYTES; ++j) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((data[j] & (0x80 >> bit)) == 0) continue;
        // Bit 7 of byte j is picture row 8j, and bit 0 is row 8j + 7. For example, byte 58 bit 3
        // is row 467, which lies past the last row.
        const int y = PRINT_PICTURE_TOP + 8 * j + bit;
        if (y > LAST_SCREEN_ROW) return in.Fail(where + " has a dot below the screen's last row");
        picture.dots[static_cast<size_t>(y - PRINT_PICTURE_TOP) * PRINT_PICTURE_WIDTH + x] = 1;
      }
    }
  }
  return in.Expect("\x1B*rB", "end of raster graphics") && in.Expect("\x0C", "form feed") &&
         in.Expect("\x1B" "E", "final printer reset");
}

bool DecodeDotMatrix(Reader& in, PrintPicture& picture) {
  if (!in.Expect("\x1B@", "printer initialisation") || !in.Expect("\x1B" "A\x08", "line spacing 8/72 inch"))
    return false;
  for (int b = 0; b < DOT_MATRIX_BANDS; ++b) {
    const std::string where = "band " + std::to_string(b);
    if (!in.Expect("\x1B" "K", where)) return false;
    const uint8_t* count;
    if (!in.Take(2, count, "the column count of " + where)) return false;
    // The count is little-endian, so 467 arrives as D3 01.
    const int columns = count[0] | (count[1] << 8);
    if (columns != PRINT_PICTURE_HEIGHT)
      return in.Fail(where + " has " + std::to_string(columns) + " columns, not " +
                     std::to_string(PRINT_PICTURE_HEIGHT));
    const uint8_t* data;
    if (!in.Take(PRINT_PICTURE_HEIGHT, data, where)) return false;
    // Band b starts at column 639 - 8b (bit 7, the top pin) and steps one column left per bit.
    // Byte c of the band is picture row c.
    const int left = PRINT_PICTURE_WIDTH - 1 - 8 * b;
    for (int c = 0; c < PRINT_PICTURE_HEIGHT; ++c)
      for (int bit = 0; bit < 8; ++bit)
        if (data[c] & (0x80 >> bit)) picture.dots[static_cast<size_t>(c) * PRINT_PICTURE_WIDTH + left - bit] = 1;
    if (!in.Expect("\r\n", "line end of " + where)) return false;
  }
  return in.Expect("\x0C", "form feed") && in.Expect("\x1B@", "final printer initialisation");
}

}  // namespace

bool DecodePrintJobAt(std::string_view bytes, size_t& pos, PrintPicture& picture, std::string& error) {
  picture.dots.assign(static_cast<size_t>(PRINT_PICTURE_WIDTH) * PRINT_PICTURE_HEIGHT, 0);
  // Clamping keeps substr and Reader's arithmetic in range. An empty remainder then takes the "no
  // bytes" message.
  if (pos > bytes.size()) pos = bytes.size();
  Reader in(bytes, pos, error);
  bool ok;
  // Near the end, substr yields fewer than two bytes, so neither prefix matches.
  if (bytes.substr(pos, 2) == "\x1B" "E") {
    picture.language = PrintLanguage::PCL;
    ok = DecodeLaser(in, picture);
  } else if (bytes.substr(pos, 2) == "\x1B@") {
    picture.language = PrintLanguage::ESCP;
    ok = DecodeDotMatrix(in, picture);
  } else {
    return in.Fail(pos >= bytes.size() ? "no print job here (no bytes)"
                                       : "not a print job: expected ESC E (PCL) or ESC @ (ESC/P), found " +
                                             Describe(bytes.substr(pos, 2)));
  }
  // On failure `pos` stays at the job's start. Only `error` says where decoding stopped.
  if (ok) pos = in.Pos();
  return ok;
}

bool DecodePrintJob(std::string_view bytes, PrintPicture& picture, std::string& error) {
  size_t pos = 0;
  if (!DecodePrintJobAt(bytes, pos, picture, error)) return false;
  // A job followed by anything, even a single byte, is rejected. The message counts the extra
  // bytes.
  if (pos != bytes.size()) {
    error = "byte " + std::to_string(pos) + ": " + std::to_string(bytes.size() - pos) +
            " bytes follow the end of the job";
    return false;
  }
  return true;
}

}  // namespace vtx
