// Checks the committed VOLTARIX.BMP against what the program relies on: the
// file layout its loader reads blindly, the four usable colours, pins that
// meet the wires, the font's special characters, frame pieces that tile,
// and the words on the dialog buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#ifndef VOLTARIX_ARTWORK_FILE
#error "VOLTARIX_ARTWORK_FILE must name the BMP under test"
#endif

namespace {

constexpr int kW = 320, kH = 200;

struct Artwork {
  std::vector<std::uint8_t> bytes;

  static const Artwork& get() {
    static const Artwork art = [] {
      Artwork a;
      std::ifstream in(VOLTARIX_ARTWORK_FILE, std::ios::binary);
      a.bytes.assign(std::istreambuf_iterator<char>(in), {});
      return a;
    }();
    return art;
  }
  std::uint32_t u32(std::size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  // Pixel (x, y), y counted from the top as the loader stores it.
  int px(int x, int y) const {
    return bytes[1078 + static_cast<std::size_t>((kH - 1 - y) * kW + x)];
  }
  std::array<int, 3> rgb(int index) const {
    std::size_t at = 54 + 4 * static_cast<std::size_t>(index);
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
  }
};

const Artwork& art() { return Artwork::get(); }

TEST(Artwork, FileLayoutIsWhatTheLoaderReads) {
  const Artwork& a = art();
  ASSERT_EQ(a.bytes.size(), 1078u + 320u * 200u);
  EXPECT_EQ(a.bytes[0], 'B');
  EXPECT_EQ(a.bytes[1], 'M');
  EXPECT_EQ(a.u32(2), a.bytes.size());
  EXPECT_EQ(a.u32(10), 1078u);  // pixels right after the 256-entry palette
  EXPECT_EQ(a.u32(14), 40u);
  EXPECT_EQ(a.u32(18), 320u);
  EXPECT_EQ(a.u32(22), 200u);  // positive: bottom-up rows
  EXPECT_EQ(a.u16(26), 1u);
  EXPECT_EQ(a.u16(28), 8u);
  EXPECT_EQ(a.u32(30), 0u);  // BI_RGB
}

TEST(Artwork, PaletteGivesFourDistinctScreenColours) {
  const Artwork& a = art();
  for (int i : {0, 5, 10, 15})
    for (int v : a.rgb(i)) EXPECT_EQ(v % 4, 0) << "entry " << i << " loses bits at 6 bits";
  auto [gr, gg, gb] = a.rgb(5);
  EXPECT_GT(gg, gr + 64);
  EXPECT_GT(gg, gb + 64);
  auto [rr, rg, rb] = a.rgb(10);
  EXPECT_GT(rr, rg + 64);
  EXPECT_GT(rr, rb + 64);
  // Text is ink 0 on paper 15 and labels ink 15 on background 0.
  auto luma = [&](int i) {
    auto [r, g, b] = a.rgb(i);
    return (299 * r + 587 * g + 114 * b) / 1000;
  };
  EXPECT_GT(luma(15) - luma(0), 180);
  EXPECT_GT(luma(5), luma(0) + 60) << "green wires must show on the background";
  EXPECT_GT(luma(10), luma(0) + 60) << "red wires must show on the background";
}

TEST(Artwork, PixelsUseOnlyTheFourScreenColours) {
  const Artwork& a = art();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int v = a.px(x, y);
      ASSERT_TRUE(v == 0 || v == 5 || v == 10 || v == 15) << x << "," << y << " = " << v;
    }
}

// Column c of picture (x, y, h): the rows that hold ink.
std::vector<int> ink_rows(int x, int y, int h, int c) {
  std::vector<int> rows;
  for (int r = 0; r < h; ++r)
    if (art().px(x + c, y + r) != 0) rows.push_back(r);
  return rows;
}

// Wires end at the pins: inputs on the picture's left edge, the output on
// row 8 at TypeWidth. The picture must meet each pin with a stub, and its
// edge columns must hold nothing else for a wire to run into.
TEST(Artwork, PartsMeetTheirPins) {
  struct Part {
    const char* name;
    int x, y, w, type_width;
    std::vector<int> inputs;  // rows of the input pins at the left edge
  };
  const std::vector<Part> parts = {
      {"AND", 0, 0, 22, 22, {4, 12}},
      {"OR", 0, 20, 22, 22, {4, 12}},
      {"NOT", 0, 40, 22, 22, {8}},
      {"BUTTON", 0, 60, 22, 22, {}},
      {"BUTTON on", 0, 80, 22, 22, {}},
      {"NAND", 40, 0, 26, 26, {4, 12}},
      {"NOR", 40, 20, 26, 26, {4, 12}},
      {"XOR", 40, 40, 26, 26, {4, 12}},
      {"LATCH", 80, 0, 23, 22, {4, 12}},
      {"FLIP_FLOP", 80, 20, 23, 22, {4, 12}},
      {"CLOCK", 80, 40, 23, 22, {}},
      {"NAND_DEMORGAN", 280, 20, 26, 26, {4, 12}},
      {"NOR_DEMORGAN", 280, 0, 26, 26, {4, 12}},
      {"NOT_DEMORGAN", 280, 40, 22, 22, {8}},
  };
  for (const Part& p : parts) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(ink_rows(p.x, p.y, 17, 0), p.inputs);
    EXPECT_EQ(ink_rows(p.x, p.y, 17, p.type_width - 1), std::vector<int>{8});
    if (p.w > p.type_width) {
      EXPECT_TRUE(ink_rows(p.x, p.y, 17, p.type_width).empty()) << "ink beyond the output pin";
    }
    // The stubs are real lines, not single pixels: two pixels at each pin.
    for (int r : p.inputs) EXPECT_NE(art().px(p.x + 1, p.y + r), 0);
    EXPECT_NE(art().px(p.x + p.type_width - 2, p.y + 8), 0);
  }
  // NODE and TERMINAL have their one pin at (4, 8) for wires in and out.
  struct Pin {
    const char* name;
    int x, y;
  };
  for (const Pin& p : {Pin{"NODE", 80, 60}, Pin{"TERMINAL", 40, 60}, Pin{"TERMINAL on", 40, 80}}) {
    SCOPED_TRACE(p.name);
    EXPECT_NE(art().px(p.x + 4, p.y + 8), 0);
  }
  EXPECT_EQ(ink_rows(40, 60, 17, 0), std::vector<int>{8}) << "TERMINAL's lead";
  EXPECT_EQ(ink_rows(40, 80, 17, 0), std::vector<int>{8}) << "TERMINAL on's lead";
}

// Pictures that share a place but show another state must differ.
TEST(Artwork, StatePicturesDiffer) {
  struct Pair {
    const char* name;
    int x0, y0, x1, y1, w, h;
  };
  for (const Pair& p : {Pair{"BUTTON", 0, 60, 0, 80, 22, 17},
                        Pair{"TERMINAL", 40, 60, 40, 80, 22, 17},
                        Pair{"close box", 120, 0, 140, 0, 15, 13},
                        Pair{"radio off", 140, 20, 150, 20, 9, 9},
                        Pair{"radio on", 140, 40, 150, 40, 9, 9},
                        Pair{"radio off/on", 140, 20, 140, 40, 9, 9},
                        Pair{"Yes", 140, 70, 140, 85, 42, 14},
                        Pair{"Print", 232, 40, 232, 55, 42, 14}}) {
    int differing = 0;
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i)
        differing += art().px(p.x0 + i, p.y0 + j) != art().px(p.x1 + i, p.y1 + j);
    EXPECT_GE(differing, 5) << p.name;
  }
}

// Glyph cell of a code in the character block.
bool glyph_ink(int code, int i, int j) {
  return art().px(6 * (code % 32) + i, 100 + 12 * (code / 32) + j) != 0;
}

TEST(Artwork, FontHasTheCharactersTheMenusBuildWith) {
  // 196 builds the separator lines: some row must be ink across the cell.
  bool full_row = false;
  for (int j = 0; j < 12; ++j) {
    bool all = true;
    for (int i = 0; i < 6; ++i) all = all && glyph_ink(196, i, j);
    full_row = full_row || all;
  }
  EXPECT_TRUE(full_row);
  // 17, 196, 217 draw the Enter key: the triangle and the corner must reach
  // the cell edges on the line's row so that the three join.
  int line_row = -1;
  for (int j = 0; j < 12 && line_row < 0; ++j)
    if (glyph_ink(196, 0, j) && glyph_ink(196, 5, j)) line_row = j;
  EXPECT_TRUE(glyph_ink(17, 5, line_row));
  EXPECT_TRUE(glyph_ink(217, 0, line_row));
  // Labels draw code 0 for empty places and the menus use spaces.
  for (int code : {0, 32})
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 6; ++i) EXPECT_FALSE(glyph_ink(code, i, j)) << code;
  // Every printable ASCII character and 251 (the check mark) has ink, and
  // no two printable characters look the same.
  std::vector<std::string> seen;
  for (int code = 33; code <= 126; ++code) {
    std::string cell;
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 6; ++i) cell += glyph_ink(code, i, j) ? '#' : '.';
    EXPECT_NE(cell.find('#'), std::string::npos) << code;
    for (const std::string& other : seen) EXPECT_NE(cell, other) << code;
    seen.push_back(cell);
  }
  int check_ink = 0;
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 6; ++i) check_ink += glyph_ink(251, i, j);
  EXPECT_GE(check_ink, 6);
}

// The words on the dialog buttons, found by matching the font's own glyphs
// (ink dark, the rest of each cell not) somewhere inside the button.
bool word_at(std::string_view word, int x, int y) {
  // Only the rows that hold ink: the cell's blank rows may cover a border.
  int top = 12, bottom = -1;
  for (char ch : word)
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 6; ++i)
        if (glyph_ink(static_cast<unsigned char>(ch), i, j)) {
          top = std::min(top, j);
          bottom = std::max(bottom, j);
        }
  for (std::size_t k = 0; k < word.size(); ++k)
    for (int j = top; j <= bottom; ++j)
      for (int i = 0; i < 5; ++i) {
        bool ink = glyph_ink(static_cast<unsigned char>(word[k]), i, j);
        int v = art().px(x + 6 * static_cast<int>(k) + i, y + j);
        if (ink != (v == 0)) return false;
      }
  return true;
}

bool button_reads(std::string_view word, int bx, int by) {
  const int n = static_cast<int>(word.size());
  for (int y = by - 3; y <= by + 3; ++y)  // the cell's blank rows may overhang
    for (int x = bx; x + 6 * n - 1 <= bx + 42; ++x)
      if (word_at(word, x, y)) return true;
  return false;
}

TEST(Artwork, DialogButtonsCarryTheirWords) {
  struct Button {
    std::string_view word;
    int x, y;
  };
  for (const Button& b : {Button{"Yes", 140, 70}, Button{"Yes", 140, 85}, Button{"No", 186, 70},
                          Button{"No", 186, 85}, Button{"Cancel", 232, 70},
                          Button{"Cancel", 232, 85}, Button{"Print", 232, 40},
                          Button{"Print", 232, 55}})
    EXPECT_TRUE(button_reads(b.word, b.x, b.y)) << b.word << " at " << b.x << "," << b.y;
}

// Window frames are tiled from pieces: where pieces meet, the edge columns
// (or rows) must continue each other so that no seam shows.
TEST(Artwork, FramePiecesTileWithoutSeams) {
  auto column = [](int x, int y, int h) {
    std::vector<int> v;
    for (int j = 0; j < h; ++j) v.push_back(art().px(x, y + j));
    return v;
  };
  auto row = [](int x, int y, int w) {
    std::vector<int> v;
    for (int i = 0; i < w; ++i) v.push_back(art().px(x + i, y));
    return v;
  };
  // Top band: left piece, then repeated middles, then the right piece.
  const auto top = column(173, 0, 24);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(column(173 + i, 0, 24), top);
  EXPECT_EQ(column(160 + 11, 0, 24), top);
  EXPECT_EQ(column(215, 0, 24), top);
  // Bottom band, likewise, and the entry field's middle piece within it.
  const auto bottom = column(173, 38, 30);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(column(173 + i, 38, 30), bottom);
  EXPECT_EQ(column(160 + 11, 38, 30), bottom);
  EXPECT_EQ(column(201, 38, 30), bottom);
  EXPECT_EQ(column(180, 38, 30), bottom) << "field's left end joins the bottom band";
  EXPECT_EQ(column(194 + 5, 38, 30), bottom) << "field's right end joins the bottom band";
  // Sides: each row of the 12 x 12 pieces repeats downwards, and continues
  // into the corner pieces above and below.
  for (int x : {160, 201}) {
    const auto side = row(x, 25, 12);
    for (int j = 1; j < 12; ++j) EXPECT_EQ(row(x, 25 + j, 12), side);
    EXPECT_EQ(row(x, 38, 12), side);
  }
  EXPECT_EQ(row(160, 23, 12), row(160, 25, 12));
  EXPECT_EQ(row(215 + 18, 23, 12), row(201, 25, 12));
}

TEST(Artwork, WindowCloseBoxMatchesTheCloseBoxPicture) {
  // The program draws the close box pictures over this area when the box is
  // pressed and released; the frame must show the same picture.
  for (int j = 0; j < 13; ++j)
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(art().px(215 + 4 + i, 6 + j), art().px(120 + i, j)) << i << "," << j;
}

TEST(Artwork, EntryFieldLeavesTheTextOnPaper) {
  // Typed text is ink 0 on paper 15 in rows 8 to 19 of the pieces: the
  // middle piece must be paper there, boxed in above and below.
  for (int j = 8; j <= 19; ++j)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(art().px(187 + i, 38 + j), 15) << i << "," << j;
  bool edge_above = false, edge_below = false;
  for (int j = 0; j < 8; ++j) edge_above = edge_above || art().px(187, 38 + j) == 0;
  for (int j = 20; j < 24; ++j) edge_below = edge_below || art().px(187, 38 + j) == 0;
  EXPECT_TRUE(edge_above);
  EXPECT_TRUE(edge_below);
}

TEST(Artwork, PointersPointWhereTheirHotSpotsAre) {
  // Arrow: hot spot (0, 0) is its tip, so the tip pixel is drawn.
  EXPECT_NE(art().px(120, 40), 0);
  // Connect pointer: its drawing is centred on the hot spot (5, 5).
  int x0 = 16, x1 = -1, y0 = 16, y1 = -1;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i)
      if (art().px(120 + i, 20 + j) != 0) {
        x0 = std::min(x0, i), x1 = std::max(x1, i);
        y0 = std::min(y0, j), y1 = std::max(y1, j);
      }
  EXPECT_EQ(x0 + x1, 10);
  EXPECT_EQ(y0 + y1, 10);
  // Both have a light body inside a dark (non-0, non-15) outline.
  for (int y : {20, 40}) {
    int body = 0, outline = 0;
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        int v = art().px(120 + i, y + j);
        body += v == 15;
        outline += v != 0 && v != 15;
      }
    EXPECT_GT(body, 5);
    EXPECT_GT(outline, body / 2);
  }
}

}  // namespace
