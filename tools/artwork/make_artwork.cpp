// make_artwork: draws VOLTARIX.BMP, the one bitmap from which the program cuts
// every picture, the 256 characters of its font and its two pointer shapes.
//
//   make_artwork OUT.BMP [ICON.png]
//
// The places and sizes of the pictures are fixed by the program's loader, so
// every picture here is drawn into its exact rectangle and the drawing code
// checks the sizes. Pixels use palette indices 0, 5, 10 and 15 only: those
// are the four colours the screen can show. The output is byte-identical on
// every run (no clock, no randomness, no floating point in the bitmap).
//
// After changing a picture: run
//   make_artwork assets/VOLTARIX.BMP assets/voltarix.png
// from the repository root, look at the result with
//   python3 tools/artwork/preview.py assets/VOLTARIX.BMP /tmp/preview
// and commit the new files with the code; a test compares the committed
// bitmap with what the generator draws.

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef VOLTARIX_HAVE_PNG
#include <png.h>
#endif

#ifndef VOLTARIX_FONT_FILE
#error "VOLTARIX_FONT_FILE must name font6x12.txt"
#endif

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The four screen colours, named by their palette index.
constexpr std::uint8_t kDark = 0;    // screen background, text ink
constexpr std::uint8_t kGreen = 5;   // true wires, highlights, title bars
constexpr std::uint8_t kRed = 10;    // false wires, grid dots
constexpr std::uint8_t kLight = 15;  // paper, labels, outlines of parts

struct Rgb {
  std::uint8_t r, g, b;
};

// The screen shows 6 bits per component, so every component is a multiple
// of 4 and survives the conversion unchanged.
constexpr Rgb kColours[16] = {
    {0x14, 0x1c, 0x2c},  // 0: deep blue-grey night
    {}, {}, {}, {},
    {0x34, 0xb0, 0x64},  // 5: signal green
    {}, {}, {}, {},
    {0xe8, 0x48, 0x3c},  // 10: signal red
    {}, {}, {}, {},
    {0xf4, 0xf0, 0xe4},  // 15: warm paper white
};

class Canvas {
 public:
  void set(int x, int y, std::uint8_t c) {
    check(x, y);
    px_[static_cast<std::size_t>(y * kWidth + x)] = c;
  }
  std::uint8_t get(int x, int y) const {
    check(x, y);
    return px_[static_cast<std::size_t>(y * kWidth + x)];
  }
  void fill(int x, int y, int w, int h, std::uint8_t c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) set(x + i, y + j, c);
  }
  const std::uint8_t* row(int y) const { return &px_[static_cast<std::size_t>(y * kWidth)]; }

 private:
  static void check(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
      throw std::logic_error("pixel outside the artwork: " + std::to_string(x) + "," +
                             std::to_string(y));
  }
  std::array<std::uint8_t, kWidth * kHeight> px_{};
};

// --- Pixel art --------------------------------------------------------------
//
// Pictures are written as rows of characters:
//   '.' and 'k'  index 0 (see-through where a picture is drawn transparently,
//                dark where it is drawn opaque; 'k' marks intended dark)
//   '#' and 'w'  index 15 (light)
//   'g'          index 5 (green)
//   'r'          index 10 (red)
//   'b'          index 10 in the pointer squares, where every value other
//                than 0 and 15 shows as the dark colour: the pointer's outline

std::uint8_t art_colour(char ch) {
  switch (ch) {
    case '.':
    case 'k':
      return kDark;
    case '#':
    case 'w':
      return kLight;
    case 'g':
      return kGreen;
    case 'r':
    case 'b':
      return kRed;
    default:
      throw std::logic_error(std::string("unknown art character '") + ch + "'");
  }
}

using Art = std::initializer_list<std::string_view>;

// Draws a picture into its rectangle; the art must have exactly that size, so
// a miscounted row cannot shift a pin by a pixel unnoticed.
void put_art(Canvas& c, int x, int y, int w, int h, std::span<const std::string_view> rows) {
  if (static_cast<int>(rows.size()) != h)
    throw std::logic_error("art at " + std::to_string(x) + "," + std::to_string(y) +
                           " has " + std::to_string(rows.size()) + " rows, not " +
                           std::to_string(h));
  int j = 0;
  for (std::string_view row : rows) {
    if (static_cast<int>(row.size()) != w)
      throw std::logic_error("art at " + std::to_string(x) + "," + std::to_string(y) +
                             " row " + std::to_string(j) + " is " +
                             std::to_string(row.size()) + " wide, not " + std::to_string(w));
    for (int i = 0; i < w; ++i) c.set(x + i, y + j, art_colour(row[static_cast<std::size_t>(i)]));
    ++j;
  }
}

void put_art(Canvas& c, int x, int y, int w, int h, Art rows) {
  put_art(c, x, y, w, h, std::span<const std::string_view>(rows.begin(), rows.size()));
}

// --- Font ---------------------------------------------------------------------

using Glyph = std::array<std::string, 12>;
using Font = std::array<Glyph, 256>;

Font load_font(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the font " + path);
  Font font;
  std::vector<bool> seen(256, false);
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (line.rfind("code ", 0) != 0) continue;  // the header's comment lines
    int code = std::atoi(line.c_str() + 5);
    if (code < 0 || code > 255 || seen[static_cast<std::size_t>(code)])
      throw std::runtime_error(path + ":" + std::to_string(lineno) + ": bad glyph code");
    seen[static_cast<std::size_t>(code)] = true;
    for (std::string& row : font[static_cast<std::size_t>(code)]) {
      ++lineno;
      if (!std::getline(in, row) || row.size() != 6 ||
          row.find_first_not_of(".#") != std::string::npos)
        throw std::runtime_error(path + ":" + std::to_string(lineno) + ": bad glyph row");
    }
  }
  for (int code = 0; code < 256; ++code)
    if (!seen[static_cast<std::size_t>(code)])
      throw std::runtime_error(path + ": glyph " + std::to_string(code) + " is missing");
  return font;
}

// Paints one character cell; paper < 0 leaves the background as it is.
void draw_char(Canvas& c, const Font& font, int x, int y, unsigned char code,
               std::uint8_t ink, int paper) {
  const Glyph& g = font[code];
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 6; ++i) {
      if (g[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == '#')
        c.set(x + i, y + j, ink);
      else if (paper >= 0)
        c.set(x + i, y + j, static_cast<std::uint8_t>(paper));
    }
}

void draw_text(Canvas& c, const Font& font, int x, int y, std::string_view text,
               std::uint8_t ink, int paper) {
  for (char ch : text) {
    draw_char(c, font, x, y, static_cast<unsigned char>(ch), ink, paper);
    x += 6;
  }
}

// The character block: 32 x 8 cells of 6 x 12 at (0, 100), in code order.
void draw_font_block(Canvas& c, const Font& font) {
  for (int code = 0; code < 256; ++code)
    draw_char(c, font, 6 * (code % 32), 100 + 12 * (code / 32),
              static_cast<unsigned char>(code), kLight, kDark);
}

// --- Parts ------------------------------------------------------------------
//
// Parts are drawn transparently over the dark screen, in light outlines. The
// pins are where the wires end: inputs at the picture's left edge on rows 4
// and 12 (row 8 for one-input parts), the output on row 8 ending one pixel
// before x = TypeWidth, where the wire starts. NODE and TERMINAL have their
// pin at (4, 8).

void draw_parts(Canvas& c) {
  // AND: the D shape, a flat back and a half circle of radius 7.
  put_art(c, 0, 0, 22, 17, {
      "......................",
      "....##########........",
      "....#.........##......",
      "....#...........#.....",
      "#####............#....",
      "....#............#....",
      "....#.............#...",
      "....#.............#...",
      "....#.............####",
      "....#.............#...",
      "....#.............#...",
      "....#............#....",
      "#####............#....",
      "....#...........#.....",
      "....#.........##......",
      "....##########........",
      "......................",
  });

  // OR: the shield, a curved back and two arcs meeting in a point.
  put_art(c, 0, 20, 22, 17, {
      "......................",
      "...#######............",
      "....#.....###.........",
      "....#........##.......",
      "#####..........#......",
      ".....#..........#.....",
      ".....#...........#....",
      ".....#............#...",
      ".....#.............###",
      ".....#............#...",
      ".....#...........#....",
      ".....#..........#.....",
      "#####..........#......",
      "....#........##.......",
      "....#.....###.........",
      "...#######............",
      "......................",
  });

  // NOT: a triangle with the inverting bubble at its tip.
  put_art(c, 0, 40, 22, 17, {
      "......................",
      "......................",
      "......................",
      "....##................",
      "....#.##..............",
      "....#...##............",
      "....#.....##....###...",
      "....#.......##.#...#..",
      "#####.........##...###",
      "....#.......##.#...#..",
      "....#.....##....###...",
      "....#...##............",
      "....#.##..............",
      "....##................",
      "......................",
      "......................",
      "......................",
  });

  // BUTTON while off: a round cap in a square bezel.
  put_art(c, 0, 60, 22, 17, {
      "......................",
      "......................",
      "...#########..........",
      "..#.........#.........",
      "..#...###...#.........",
      "..#..#...#..#.........",
      "..#.#.....#.#.........",
      "..#.#.....#.#.........",
      "..#.#.....#.##########",
      "..#.#.....#.#.........",
      "..#..#...#..#.........",
      "..#...###...#.........",
      "..#.........#.........",
      "...#########..........",
      "......................",
      "......................",
      "......................",
  });

  // BUTTON while on: the cap pressed in and lit.
  put_art(c, 0, 80, 22, 17, {
      "......................",
      "......................",
      "...#########..........",
      "..#.........#.........",
      "..#...###...#.........",
      "..#..#ggg#..#.........",
      "..#.#wgggg#.#.........",
      "..#.#ggggg#.#.........",
      "..#.#ggggg#.##########",
      "..#.#ggggg#.#.........",
      "..#..#ggg#..#.........",
      "..#...###...#.........",
      "..#.........#.........",
      "...#########..........",
      "......................",
      "......................",
      "......................",
  });

  // NAND: AND with the bubble.
  put_art(c, 40, 0, 26, 17, {
      "..........................",
      "....##########............",
      "....#.........##..........",
      "....#...........#.........",
      "#####............#........",
      "....#............#........",
      "....#.............#.###...",
      "....#.............##...#..",
      "....#.............##...###",
      "....#.............##...#..",
      "....#.............#.###...",
      "....#............#........",
      "#####............#........",
      "....#...........#.........",
      "....#.........##..........",
      "....##########............",
      "..........................",
  });

  // NOR: OR with the bubble.
  put_art(c, 40, 20, 26, 17, {
      "..........................",
      "...#######................",
      "....#.....###.............",
      "....#........##...........",
      "#####..........#..........",
      ".....#..........#.........",
      ".....#...........#..###...",
      ".....#............##...#..",
      ".....#.............#...###",
      ".....#............##...#..",
      ".....#...........#..###...",
      ".....#..........#.........",
      "#####..........#..........",
      "....#........##...........",
      "....#.....###.............",
      "...#######................",
      "..........................",
  });

  // XOR: OR with the second curve behind its back.
  put_art(c, 40, 40, 26, 17, {
      "..........................",
      "...#..#######.............",
      "....#..#.....###..........",
      "....#..#........##........",
      "#####..#..........#.......",
      ".....#..#..........#......",
      ".....#..#...........#.....",
      ".....#..#............#....",
      ".....#..#.............####",
      ".....#..#............#....",
      ".....#..#...........#.....",
      ".....#..#..........#......",
      "#####..#..........#.......",
      "....#..#........##........",
      "....#..#.....###..........",
      "...#..#######.............",
      "..........................",
  });

  // TERMINAL while off: a lamp on its lead; the pin is at (4, 8).
  put_art(c, 40, 60, 22, 17, {
      "......................",
      "......................",
      "......................",
      ".........###..........",
      ".......##...##........",
      "......#.......#.......",
      "......#.......#.......",
      ".....#.........#......",
      "######.........#......",
      ".....#.........#......",
      "......#.......#.......",
      "......#.......#.......",
      ".......##...##........",
      ".........###..........",
      "......................",
      "......................",
      "......................",
  });

  // TERMINAL while on: the lamp lit, with rays.
  put_art(c, 40, 80, 22, 17, {
      "......................",
      "..........g...........",
      "....g.....g.....g.....",
      ".....g...###...g......",
      ".......##ggg##........",
      "......#ggggggg#.......",
      "......#g##gggg#.......",
      ".....#gg#gggggg#......",
      "######ggggggggg#.ggg..",
      ".....#ggggggggg#......",
      "......#ggggggg#.......",
      "......#ggggggg#.......",
      ".......##ggg##........",
      ".....g...###...g......",
      "....g.....g.....g.....",
      "..........g...........",
      "......................",
  });

  // LATCH: a box with data (D), enable (E) and output (Q).
  put_art(c, 80, 0, 23, 17, {
      "....##############.....",
      "....#............#.....",
      "....#.##.........#.....",
      "....#.#.#........#.....",
      "#####.#.#........#.....",
      "....#.#.#........#.....",
      "....#.##.....##..#.....",
      "....#.......#..#.#.....",
      "....#.......#..#.#####.",
      "....#.......#..#.#.....",
      "....#.###....##..#.....",
      "....#.#........#.#.....",
      "#####.##.........#.....",
      "....#.#..........#.....",
      "....#.###........#.....",
      "....#............#.....",
      "....##############.....",
  });

  // FLIP_FLOP: a box with data (D), the clock wedge and output (Q).
  put_art(c, 80, 20, 23, 17, {
      "....##############.....",
      "....#............#.....",
      "....#.##.........#.....",
      "....#.#.#........#.....",
      "#####.#.#........#.....",
      "....#.#.#........#.....",
      "....#.##.....##..#.....",
      "....#.......#..#.#.....",
      "....#.......#..#.#####.",
      "....#.......#..#.#.....",
      "....##.......##..#.....",
      "....#.#........#.#.....",
      "#####..#.........#.....",
      "....#.#..........#.....",
      "....##...........#.....",
      "....#............#.....",
      "....##############.....",
  });

  // CLOCK: a box with a square wave.
  put_art(c, 80, 40, 23, 17, {
      ".......................",
      "...###############.....",
      "...#.............#.....",
      "...#.............#.....",
      "...#.............#.....",
      "...#...gggg..ggg.#.....",
      "...#...g..g..g...#.....",
      "...#...g..g..g...#.....",
      "...#...g..g..g...#####.",
      "...#...g..g..g...#.....",
      "...#...g..g..g...#.....",
      "...#.ggg..gggg...#.....",
      "...#.............#.....",
      "...#.............#.....",
      "...#.............#.....",
      "...###############.....",
      ".......................",
  });

  // NODE: a dot on the pin (4, 8).
  put_art(c, 80, 60, 22, 17, {
      "......................",
      "......................",
      "......................",
      "......................",
      "......................",
      "......................",
      "...###................",
      "..#####...............",
      "..#####...............",
      "..#####...............",
      "...###................",
      "......................",
      "......................",
      "......................",
      "......................",
      "......................",
      "......................",
  });

  // NOR_DEMORGAN: AND with bubbles on its inputs.
  put_art(c, 280, 0, 26, 17, {
      "..........................",
      "........##########........",
      "....###.#.........##......",
      "...#...##...........#.....",
      "####...##............#....",
      "...#...##............#....",
      "....###.#.............#...",
      "........#.............#...",
      "........#.............####",
      "........#.............#...",
      "....###.#.............#...",
      "...#...##............#....",
      "####...##............#....",
      "...#...##...........#.....",
      "....###.#.........##......",
      "........##########........",
      "..........................",
  });

  // NAND_DEMORGAN: OR with bubbles on its inputs.
  put_art(c, 280, 20, 26, 17, {
      "..........................",
      ".......#######............",
      "....###.#.....###.........",
      "...#...##........##.......",
      "####...##..........#......",
      "...#...##...........#.....",
      "....###..#...........#....",
      ".........#............#...",
      ".........#.............###",
      ".........#............#...",
      "....###..#...........#....",
      "...#...##...........#.....",
      "####...##..........#......",
      "...#...##........##.......",
      "....###.#.....###.........",
      ".......#######............",
      "..........................",
  });

  // NOT_DEMORGAN: the bubble moves to the input.
  put_art(c, 280, 40, 22, 17, {
      "......................",
      "......................",
      "......................",
      ".......##.............",
      ".......#.##...........",
      ".......#...##.........",
      "...###.#.....##.......",
      "..#...##.......##.....",
      "###...##.........#####",
      "..#...##.......##.....",
      "...###.#.....##.......",
      ".......#...##.........",
      ".......#.##...........",
      ".......##.............",
      "......................",
      "......................",
      "......................",
  });
}

// --- Close box, radio buttons, pointers --------------------------------------

constexpr std::string_view kCloseBox[] = {
    "kkkkkkkkkkkkkkk",
    "krrrrrrrrrrrrrk",
    "krrrrrrrrrrrrrk",
    "krrrwrrrrrwrrrk",
    "krrrrwrrrwrrrrk",
    "krrrrrwrwrrrrrk",
    "krrrrrrwrrrrrrk",
    "krrrrrwrwrrrrrk",
    "krrrrwrrrwrrrrk",
    "krrrwrrrrrwrrrk",
    "krrrrrrrrrrrrrk",
    "krrrrrrrrrrrrrk",
    "kkkkkkkkkkkkkkk",
};

void draw_close_boxes(Canvas& c) {
  put_art(c, 120, 0, 15, 13, kCloseBox);
  // Pressed: the colours swap and the cross sinks by a pixel.
  put_art(c, 140, 0, 15, 13, {
      "kkkkkkkkkkkkkkk",
      "kwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwk",
      "kwwwwrwwwwwrwwk",
      "kwwwwwrwwwrwwwk",
      "kwwwwwwrwrwwwwk",
      "kwwwwwwwrwwwwwk",
      "kwwwwwwrwrwwwwk",
      "kwwwwwrwwwrwwwk",
      "kwwwwrwwwwwrwwk",
      "kwwwwwwwwwwwwwk",
      "kkkkkkkkkkkkkkk",
  });
}

void draw_radio_buttons(Canvas& c) {
  put_art(c, 140, 20, 9, 9, {
      "wwkkkkkww",
      "wkwwwwwkw",
      "kwwwwwwwk",
      "kwwwwwwwk",
      "kwwwwwwwk",
      "kwwwwwwwk",
      "kwwwwwwwk",
      "wkwwwwwkw",
      "wwkkkkkww",
  });
  put_art(c, 140, 40, 9, 9, {
      "wwkkkkkww",
      "wkwwwwwkw",
      "kwwkkkwwk",
      "kwkkkkkwk",
      "kwkkkkkwk",
      "kwkkkkkwk",
      "kwwkkkwwk",
      "wkwwwwwkw",
      "wwkkkkkww",
  });
  // Pressed: the inside lights up green while the button is held.
  put_art(c, 150, 20, 9, 9, {
      "wwkkkkkww",
      "wkgggggkw",
      "kgggggggk",
      "kgggggggk",
      "kgggggggk",
      "kgggggggk",
      "kgggggggk",
      "wkgggggkw",
      "wwkkkkkww",
  });
  put_art(c, 150, 40, 9, 9, {
      "wwkkkkkww",
      "wkgggggkw",
      "kggkkkggk",
      "kgkkkkkgk",
      "kgkkkkkgk",
      "kgkkkkkgk",
      "kggkkkggk",
      "wkgggggkw",
      "wwkkkkkww",
  });
}

void draw_pointers(Canvas& c) {
  // Connect pointer: cross hairs around the hot spot (5, 5), open in the
  // middle so that the pin under it stays visible.
  put_art(c, 120, 20, 16, 16, {
      "....bbb.........",
      "....b#b.........",
      "....b#b.........",
      "....b#b.........",
      "bbbbb.bbbbb.....",
      "b###...###b.....",
      "bbbbb.bbbbb.....",
      "....b#b.........",
      "....b#b.........",
      "....b#b.........",
      "....bbb.........",
      "................",
      "................",
      "................",
      "................",
      "................",
  });
  // Arrow pointer: the tip is the hot spot (0, 0).
  put_art(c, 120, 40, 16, 16, {
      "b...............",
      "bb..............",
      "b#b.............",
      "b##b............",
      "b###b...........",
      "b####b..........",
      "b#####b.........",
      "b######b........",
      "b#######b.......",
      "b########b......",
      "b#####bbbbb.....",
      "b##b##b.........",
      "b#b.b##b........",
      "bb..b##b........",
      "b....b##b.......",
      ".....bbb........",
  });
}

// --- Window frames ---------------------------------------------------------
//
// A window is a paper panel with a dark inner line, a green frame whose top
// band is the title bar, a light outer line and a dark rim that parts it
// from the screen below. The colour of a frame pixel follows from its
// distances to the window's outer left, right, top and bottom edges, so the
// corner pieces and the repeated pieces join without seams whatever the
// window's size.

constexpr int kFar = 1000;  // "no edge near this side"
constexpr int kSideGreen = 4;   // last green column of a side band
constexpr int kTitleGreen = 20; // last green row of the top band
constexpr int kBottomGreen = 4; // last green row counted from the bottom

std::uint8_t frame_colour(int dl, int dr, int dt, int db) {
  int ring = std::min(std::min(dl, dr), std::min(dt, db));
  // Round the outer corners by one pixel.
  bool corner = (std::min(dl, dr) <= 1 && std::min(dt, db) <= 1);
  if (ring == 0 || (corner && std::min(dl, dr) == 1 && std::min(dt, db) == 1)) return kDark;
  if (ring == 1) return kLight;
  if (dl <= kSideGreen || dr <= kSideGreen || dt <= kTitleGreen || db <= kBottomGreen)
    return kGreen;
  if (dl == kSideGreen + 1 || dr == kSideGreen + 1 || dt == kTitleGreen + 1 ||
      db == kBottomGreen + 1)
    return kDark;
  return kLight;
}

// A frame piece w x h whose pixel (i, j) lies at distances given by the
// callback from the outer edges.
template <typename Dist>
void draw_frame_piece(Canvas& c, int x, int y, int w, int h, Dist dist) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      auto [dl, dr, dt, db] = dist(i, j);
      c.set(x + i, y + j, frame_colour(dl, dr, dt, db));
    }
}

struct Dists {
  int dl, dr, dt, db;
};

void draw_frames(Canvas& c) {
  // Top band: 24 rows; sides: 12 columns; bottom band: 30 rows.
  draw_frame_piece(c, 160, 0, 12, 24, [](int i, int j) { return Dists{i, kFar, j, kFar}; });
  draw_frame_piece(c, 173, 0, 6, 24, [](int, int j) { return Dists{kFar, kFar, j, kFar}; });
  draw_frame_piece(c, 215, 0, 30, 24,
                   [](int i, int j) { return Dists{kFar, 29 - i, j, kFar}; });
  draw_frame_piece(c, 160, 25, 12, 12, [](int i, int) { return Dists{i, kFar, kFar, kFar}; });
  draw_frame_piece(c, 201, 25, 12, 12,
                   [](int i, int) { return Dists{kFar, 11 - i, kFar, kFar}; });
  draw_frame_piece(c, 160, 38, 12, 30,
                   [](int i, int j) { return Dists{i, kFar, kFar, 29 - j}; });
  draw_frame_piece(c, 173, 38, 6, 30, [](int, int j) { return Dists{kFar, kFar, kFar, 29 - j}; });
  draw_frame_piece(c, 201, 38, 12, 30,
                   [](int i, int j) { return Dists{kFar, 11 - i, kFar, 29 - j}; });
  // The window's close box sits in the top right piece, 4 pixels from its
  // left and 6 from its top, where the program draws the close box pictures.
  put_art(c, 215 + 4, 0 + 6, 15, 13, kCloseBox);
}

// --- Entry field -------------------------------------------------------------
//
// The file-name field lies in the bottom band of its window: its pieces are
// bottom frame pieces with a white box drawn in, rows 4 to 21, so that the
// typed text (rows 8 to 19) sits inside it with room to spare.

constexpr int kFieldTop = 4;
constexpr int kFieldBottom = 21;

void draw_field_piece(Canvas& c, int x, int y, int left_border, int right_border) {
  draw_frame_piece(c, x, y, 6, 30, [](int, int j) { return Dists{kFar, kFar, kFar, 29 - j}; });
  for (int j = kFieldTop; j <= kFieldBottom; ++j)
    for (int i = 0; i < 6; ++i) {
      bool inside = i >= left_border && i <= right_border;
      if (!inside) continue;
      bool edge_row = j == kFieldTop || j == kFieldBottom;
      bool edge_col = i == left_border || i == right_border;
      // The corners are cut to round the box.
      if (edge_row && edge_col) continue;
      std::uint8_t colour = kLight;
      if (edge_row || edge_col) colour = kDark;
      // A green line under the top edge makes the box look sunk in.
      else if (j == kFieldTop + 1)
        colour = kGreen;
      c.set(x + i, y + j, colour);
    }
}

void draw_field(Canvas& c) {
  draw_field_piece(c, 180, 38, 2, 99);   // left end: its border two pixels in
  draw_field_piece(c, 187, 38, -1, 99);  // middle: open on both sides
  draw_field_piece(c, 194, 38, -1, 3);   // right end
}

// --- Dialog buttons ----------------------------------------------------------
//
// Raised light buttons with a shadow; pressed, the button sinks into its
// shadow and lights up green, as menu rows do under the pointer.

void draw_dialog_button(Canvas& c, const Font& font, int x, int y, std::string_view word,
                        bool pressed) {
  constexpr int w = 42, h = 14;
  c.fill(x, y, w, h, kLight);
  const int s = pressed ? 1 : 0;  // the face's offset
  const int fx = x + s, fy = y + s, fw = w - 1, fh = h - 1;
  for (int j = 0; j < fh; ++j)
    for (int i = 0; i < fw; ++i) {
      bool edge = i == 0 || j == 0 || i == fw - 1 || j == fh - 1;
      bool corner = (i == 0 || i == fw - 1) && (j == 0 || j == fh - 1);
      if (corner) continue;
      c.set(fx + i, fy + j, edge ? kDark : (pressed ? kGreen : kLight));
    }
  if (!pressed) {
    // The shadow: one pixel below and right of the face.
    for (int i = 2; i < w; ++i) c.set(x + i, y + h - 1, kDark);
    for (int j = 2; j < h; ++j) c.set(x + w - 1, y + j, kDark);
  }
  // Centre the word's ink, not its cells (round letters leave their cells'
  // first column empty, 'l' its last ones). The cells' capitals span rows 3
  // to 9, centred in the face's 11 inner rows.
  int first = 6 * static_cast<int>(word.size()), last = -1;
  for (std::size_t k = 0; k < word.size(); ++k)
    for (const std::string& row : font[static_cast<unsigned char>(word[k])])
      for (int i = 0; i < 6; ++i)
        if (row[static_cast<std::size_t>(i)] == '#') {
          first = std::min(first, 6 * static_cast<int>(k) + i);
          last = std::max(last, 6 * static_cast<int>(k) + i);
        }
  const int tx = fx + (fw - (last - first + 1)) / 2 - first;
  draw_text(c, font, tx, fy, word, kDark, -1);
}

void draw_dialog_buttons(Canvas& c, const Font& font) {
  struct Button {
    std::string_view word;
    int x, y, px, py;
  };
  constexpr Button buttons[] = {
      {"Yes", 140, 70, 140, 85},
      {"No", 186, 70, 186, 85},
      {"Cancel", 232, 70, 232, 85},
      {"Print", 232, 40, 232, 55},
  };
  for (const Button& b : buttons) {
    draw_dialog_button(c, font, b.x, b.y, b.word, false);
    draw_dialog_button(c, font, b.px, b.py, b.word, true);
  }
}

// --- Output ------------------------------------------------------------------

void put_le16(std::vector<std::uint8_t>& v, unsigned value) {
  v.push_back(static_cast<std::uint8_t>(value & 0xff));
  v.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put_le32(std::vector<std::uint8_t>& v, std::uint32_t value) {
  put_le16(v, value & 0xffff);
  put_le16(v, value >> 16);
}

std::vector<std::uint8_t> encode_bmp(const Canvas& c) {
  constexpr std::uint32_t kPixelOffset = 14 + 40 + 256 * 4;  // 1078
  constexpr std::uint32_t kPixelBytes = kWidth * kHeight;
  std::vector<std::uint8_t> v;
  v.reserve(kPixelOffset + kPixelBytes);
  // File header.
  v.push_back('B');
  v.push_back('M');
  put_le32(v, kPixelOffset + kPixelBytes);
  put_le32(v, 0);
  put_le32(v, kPixelOffset);
  // Information header (BITMAPINFOHEADER).
  put_le32(v, 40);
  put_le32(v, kWidth);
  put_le32(v, kHeight);  // positive: rows stored bottom-up
  put_le16(v, 1);        // planes
  put_le16(v, 8);        // bits per pixel
  put_le32(v, 0);        // BI_RGB, uncompressed
  put_le32(v, kPixelBytes);
  put_le32(v, 2835);  // 72 dots per inch, in dots per metre
  put_le32(v, 2835);
  put_le32(v, 256);  // colours in the palette
  put_le32(v, 0);    // all of them important
  for (const Rgb& rgb : kColours) {
    v.push_back(rgb.b);
    v.push_back(rgb.g);
    v.push_back(rgb.r);
    v.push_back(0);
  }
  v.resize(kPixelOffset, 0);  // entries 16 to 255 are unused
  for (int y = kHeight - 1; y >= 0; --y) v.insert(v.end(), c.row(y), c.row(y) + kWidth);
  return v;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

// --- Icon ----------------------------------------------------------------------
//
// The program's icon: an AND gate fed by a true (green) and a false (red)
// wire, its output false, on a rounded dark tile. Drawn at 4 x 4 samples per
// pixel for smooth edges.

#ifdef VOLTARIX_HAVE_PNG
bool in_round_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  double cx = std::min(std::max(x, x0 + r), x1 - r);
  double cy = std::min(std::max(y, y0 + r), y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The AND body: flat back from x 20, straight top and bottom to x 32, then a
// half disc of radius 14 around (32, 32).
bool in_and_body(double x, double y, double grow) {
  double r = 14 + grow;
  if (x >= 20 - grow && x <= 32 && y >= 32 - r && y <= 32 + r) return true;
  return x > 32 && (x - 32) * (x - 32) + (y - 32) * (y - 32) <= r * r;
}

void write_icon(const std::string& path) {
  constexpr int N = 64, S = 4;
  auto colour_at = [](double x, double y) -> Rgb {
    const Rgb dark = kColours[kDark], green = kColours[kGreen], red = kColours[kRed],
              light = kColours[kLight];
    if (!in_round_rect(x, y, 1, 1, 63, 63, 12)) return {0, 0, 0};  // transparent marker
    // The outline of the gate, 3 units thick.
    if (in_and_body(x, y, 1.5) && !in_and_body(x, y, -1.5)) return light;
    // Wires, 3 units thick: inputs at y 24 and 40, output at y 32.
    if (x < 20 && std::abs(y - 24) <= 1.5 && x >= 6) return green;
    if (x < 20 && std::abs(y - 40) <= 1.5 && x >= 6) return red;
    if (x > 46 && std::abs(y - 32) <= 1.5 && x <= 58) return red;
    return dark;
  };
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(N * N * 4));
  for (int py = 0; py < N; ++py)
    for (int px = 0; px < N; ++px) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < S; ++sy)
        for (int sx = 0; sx < S; ++sx) {
          double x = px + (sx + 0.5) / S, y = py + (sy + 0.5) / S;
          if (!in_round_rect(x, y, 1, 1, 63, 63, 12)) continue;
          Rgb c = colour_at(x, y);
          r += c.r;
          g += c.g;
          b += c.b;
          ++a;
        }
      std::uint8_t* p = &rgba[static_cast<std::size_t>((py * N + px) * 4)];
      p[0] = static_cast<std::uint8_t>(a ? r / a : 0);
      p[1] = static_cast<std::uint8_t>(a ? g / a : 0);
      p[2] = static_cast<std::uint8_t>(a ? b / a : 0);
      p[3] = static_cast<std::uint8_t>(a * 255 / (S * S));
    }

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    std::fclose(f);
    throw std::runtime_error("libpng could not start");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, N, N, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < N; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y * N * 4)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}
#else
void write_icon(const std::string&) {
  throw std::runtime_error("built without libpng: cannot write the icon");
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_artwork OUT.BMP [ICON.png]\n";
    return 2;
  }
  try {
    const Font font = load_font(VOLTARIX_FONT_FILE);
    Canvas canvas;
    draw_parts(canvas);
    draw_close_boxes(canvas);
    draw_radio_buttons(canvas);
    draw_pointers(canvas);
    draw_frames(canvas);
    draw_field(canvas);
    draw_dialog_buttons(canvas, font);
    draw_font_block(canvas, font);
    write_file(argv[1], encode_bmp(canvas));
    if (argc == 3) write_icon(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "make_artwork: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
