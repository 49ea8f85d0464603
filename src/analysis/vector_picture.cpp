// Tracing a picture into outlines and strokes, and writing it as SVG.
#include "analysis/vector_picture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace vtx::analysis {

namespace {

// Directions in picture coordinates (y grows downward), in clockwise order,
// so that d + 1 is a right turn.
constexpr int DX[4] = {1, 0, -1, 0}, DY[4] = {0, 1, 0, -1};

int DirectionOf(int dx, int dy) {
  if (dx > 0) return 0;
  if (dy > 0) return 1;
  if (dx < 0) return 2;
  return 3;
}

// ------------------------------------------------------------------ outlines

// The outlines of the set of pixels marked in `inside`, each a closed list
// of corners (whole pixels as half points). Every boundary edge runs with
// the set on its right, so outer outlines go clockwise and holes the other
// way, and the non-zero rule fills exactly the set.
std::vector<std::vector<HalfPoint>> Outlines(const std::vector<uint8_t>& inside, int width, int height) {
  const int vw = width + 1;
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && inside[y * width + x]; };
  // Outgoing boundary edges of each grid corner, one bit a direction.
  std::vector<uint8_t> out(static_cast<size_t>(vw) * (height + 1), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!inside[y * width + x]) continue;
      if (!in(x, y - 1)) out[y * vw + x] |= 1 << 0;              // top, going right
      if (!in(x + 1, y)) out[y * vw + x + 1] |= 1 << 1;          // right side, going down
      if (!in(x, y + 1)) out[(y + 1) * vw + x + 1] |= 1 << 2;    // bottom, going left
      if (!in(x - 1, y)) out[(y + 1) * vw + x] |= 1 << 3;        // left side, going up
    }

  std::vector<std::vector<HalfPoint>> loops;
  for (int start = 0; start < static_cast<int>(out.size()); ++start) {
    while (out[start]) {
      // The first corner in scan order with an edge left is always a turn
      // of its loop (no edge of the loop comes from above or the left).
      std::vector<HalfPoint> loop;
      int v = start;
      int d = out[v] & 1 ? 0 : 1;
      int previous = -1;
      do {
        if (d != previous) loop.push_back({2 * (v % vw), 2 * (v / vw)});
        out[v] &= static_cast<uint8_t>(~(1 << d));
        previous = d;
        v += DX[d] + DY[d] * vw;
        // Where two outlines touch at a corner, turn right first: each stays
        // a loop of its own.
        bool onward = false;
        for (int turn : {1, 0, 3}) {
          const int next = (previous + turn) % 4;
          if (out[v] & (1 << next)) {
            d = next;
            onward = true;
            break;
          }
        }
        // Every corner has as many edges out as in, so a loop always comes
        // back to its start; never walk off along no edge.
        if (!onward) break;
      } while (v != start);
      loops.push_back(std::move(loop));
    }
  }
  return loops;
}

// ------------------------------------------------------------------- strokes

struct Stroke {
  uint8_t value;
  int dashOn, dashOff;
  std::vector<HalfPoint> path;
};

// What covers a pixel besides its colour's outline: a stroke, or a stroke
// with flat ends (which some PDF viewers move half a pixel along).
constexpr uint8_t COVERED = 1, COVERED_FLAT = 2;

// The strokes that draw a hinted line where the picture still shows it, and
// the pixels they cover marked in `covered`. A stroke is straight and runs
// from centre to centre or from edge to edge (SquareEnds).
// A dashed one starts and ends with a whole dash, the pattern restarting
// with each subpath as SVG and PDF renderers restart it.
void StrokesOf(const LineHint& hint, const std::vector<uint8_t>& values, int width, int height,
               std::vector<uint8_t>& covered, std::vector<Stroke>& strokes) {
  const bool dashed = hint.dashOff > 0;
  if (hint.corners.empty() || (dashed && hint.dashOn < 1)) return;
  const bool square = !(dashed && hint.dashOn == 1);
  struct Step {
    int x, y, d;  // d: the direction it was entered by (-1 for the first)
  };
  std::vector<Step> steps;
  int x = hint.corners[0].x, y = hint.corners[0].y;
  steps.push_back({x, y, -1});
  for (size_t k = 1; k < hint.corners.size(); ++k) {
    const int tx = hint.corners[k].x, ty = hint.corners[k].y;
    while (x != tx || y != ty) {
      const int dx = x != tx ? (tx > x ? 1 : -1) : 0, dy = x != tx ? 0 : (ty > y ? 1 : -1);
      x += dx;
      y += dy;
      steps.push_back({x, y, DirectionOf(dx, dy)});
    }
  }
  const int n = static_cast<int>(steps.size());
  const int period = dashed ? hint.dashOn + hint.dashOff : 1;
  auto drawn = [&](int k) { return !dashed || k % period < hint.dashOn; };
  auto shows = [&](int k) {
    const Step& s = steps[k];
    return s.x >= 0 && s.y >= 0 && s.x < width && s.y < height && values[s.y * width + s.x] == hint.value;
  };

  int k = 0;
  while (k < n) {
    if ((dashed && k % period != 0) || !shows(k)) {
      ++k;
      continue;
    }
    // One straight piece at a time: no corners to join (renderers draw
    // lines as thin as a pixel without joins at times), and each corner
    // pixel ends one piece and starts the next.
    const int direction = k + 1 < n ? steps[k + 1].d : steps[k].d >= 0 ? steps[k].d : 0;
    int stop = k;
    while (stop + 1 < n && steps[stop + 1].d == direction && (!drawn(stop + 1) || shows(stop + 1))) ++stop;
    const bool corner = stop + 1 < n && steps[stop + 1].d != direction;
    int end = stop;
    if (dashed)
      while (end > k && end % period != hint.dashOn - 1) --end;
    if (end > k || !square) {  // one pixel is left to the fills, unless it is a dot
      Stroke stroke{hint.value, dashed ? hint.dashOn : 0, dashed ? hint.dashOff : 0, {}};
      const int outward = square ? 0 : 1;  // half pixels from the centre to the end point
      stroke.path.push_back({2 * steps[k].x + 1 - outward * DX[direction], 2 * steps[k].y + 1 - outward * DY[direction]});
      stroke.path.push_back({2 * steps[end].x + 1 + outward * DX[direction], 2 * steps[end].y + 1 + outward * DY[direction]});
      for (int j = k; j <= end; ++j)
        if (drawn(j)) covered[steps[j].y * width + steps[j].x] = square ? COVERED : COVERED_FLAT;
      strokes.push_back(std::move(stroke));
    }
    k = corner && stop > k ? stop : std::max(end, k) + 1;
  }
}

// The pixels beside a change of colour and those of flat-ended strokes (see
// VectorPicture::edgePixels), as rectangles: runs along each row, stacked
// while the rows below repeat them.
std::vector<VectorRect> EdgePixels(const std::vector<uint8_t>& values, int width, int height,
                                   const std::vector<uint32_t>& colours, const std::vector<uint8_t>& covered) {
  std::vector<uint8_t> edge(values.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t v = values[y * width + x];
      edge[y * width + x] = (x > 0 && values[y * width + x - 1] != v) || (y > 0 && values[(y - 1) * width + x] != v) ||
                            (x > 0 && y > 0 && values[(y - 1) * width + x - 1] != v) ||
                            covered[y * width + x] == COVERED_FLAT;
    }
  std::vector<VectorRect> rects;
  for (size_t c = 0; c < colours.size(); ++c) {
    auto member = [&](int x, int y) { return edge[y * width + x] && values[y * width + x] == c; };
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width;) {
        if (!member(x, y)) {
          ++x;
          continue;
        }
        int end = x;
        while (end < width && member(end, y)) ++end;
        // The same run, no longer and no shorter, in the rows below.
        auto repeats = [&](int row) {
          if (row >= height || (x > 0 && member(x - 1, row)) || (end < width && member(end, row))) return false;
          for (int i = x; i < end; ++i)
            if (!member(i, row)) return false;
          return true;
        };
        int rows = 1;
        while (repeats(y + rows)) ++rows;
        rects.push_back({x, y, end - x, rows, colours[c]});
        for (int r = 0; r < rows; ++r)
          for (int i = x; i < end; ++i) edge[(y + r) * width + i] = 0;
        x = end;
      }
    }
  }
  return rects;
}

// ----------------------------------------------------------------------- SVG

std::string Number(int halves) {
  std::string s = std::to_string(halves / 2);
  if (halves % 2 != 0) {
    if (halves < 0 && halves / 2 == 0) s = "-0";
    s += ".5";
  }
  return s;
}

std::string Scaled(int pixels, int scale) { return std::to_string(pixels * scale); }

std::string Colour(uint32_t rgb) {
  char text[8];
  const unsigned r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  if (r % 17 == 0 && g % 17 == 0 && b % 17 == 0)
    std::snprintf(text, sizeof text, "#%x%x%x", r / 17, g / 17, b / 17);
  else
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : ValidUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML has no place for control characters.
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return out;
}

// "M x y" and then each corner relative to the one before: h or v.
std::string PathData(const std::vector<std::vector<HalfPoint>>& subpaths, bool closed) {
  std::string d;
  for (const auto& points : subpaths) {
    if (points.empty()) continue;
    d += "M" + Number(points[0].x) + " " + Number(points[0].y);
    // A closed outline's last side, back to its start, is the "z".
    for (size_t i = 1; i < points.size(); ++i) {
      const HalfPoint a = points[i - 1], b = points[i];
      d += a.y == b.y ? "h" + Number(b.x - a.x) : "v" + Number(b.y - a.y);
    }
    if (closed) d += "z";
  }
  return d;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length a sequence starting with c has, and the least code point
    // it may encode (no overlong forms); 0 for a byte that starts none.
    const size_t length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    bool ok = length > 0 && i + length <= text.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (ok) {
      out.append(text, i, length);
      i += length;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

VectorPicture TracePicture(const std::vector<uint8_t>& values, int width, int height,
                           const std::vector<uint32_t>& colours, const std::vector<LineHint>& lines) {
  VectorPicture picture;
  picture.width = width;
  picture.height = height;
  const int count = static_cast<int>(colours.size());
  std::vector<size_t> used(static_cast<size_t>(count), 0);
  for (uint8_t v : values)
    if (v < count) ++used[v];
  const int background = static_cast<int>(std::max_element(used.begin(), used.end()) - used.begin());
  picture.background = colours[static_cast<size_t>(background)];

  std::vector<uint8_t> covered(values.size(), 0);
  std::vector<Stroke> strokes;
  for (const LineHint& hint : lines)
    if (hint.value != background && hint.value < count) StrokesOf(hint, values, width, height, covered, strokes);

  for (int v = 0; v < count; ++v) {
    if (v == background || used[static_cast<size_t>(v)] == 0) continue;
    std::vector<uint8_t> inside(values.size(), 0);
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] == v && !covered[i]) inside[i] = 1, any = true;
    if (!any) continue;
    VectorShape shape;
    shape.colour = colours[static_cast<size_t>(v)];
    shape.subpaths = Outlines(inside, width, height);
    picture.shapes.push_back(std::move(shape));
  }
  // One shape for each colour and dash pattern, in the order first met.
  std::map<std::tuple<int, int, int>, size_t> shapeOf;
  for (Stroke& s : strokes) {
    const auto key = std::make_tuple(int{s.value}, s.dashOn, s.dashOff);
    auto found = shapeOf.find(key);
    if (found == shapeOf.end()) {
      VectorShape shape;
      shape.colour = colours[s.value];
      shape.stroke = true;
      shape.dashOn = s.dashOn;
      shape.dashOff = s.dashOff;
      found = shapeOf.emplace(key, picture.shapes.size()).first;
      picture.shapes.push_back(std::move(shape));
    }
    picture.shapes[found->second].subpaths.push_back(std::move(s.path));
  }
  picture.edgePixels = EdgePixels(values, width, height, colours, covered);
  return picture;
}

std::string SvgDocument(const VectorPicture& picture, int scale) {
  const std::string w = std::to_string(picture.width), h = std::to_string(picture.height);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Scaled(picture.width, scale) + "\" height=\"" +
                    Scaled(picture.height, scale) + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  if (!picture.title.empty()) svg += "<title>" + Escaped(picture.title) + "</title>\n";
  svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + Colour(picture.background) + "\"/>\n";
  for (const VectorShape& shape : picture.shapes) {
    if (shape.stroke) {
      svg += "<path fill=\"none\" stroke=\"" + Colour(shape.colour) +
             "\" stroke-width=\"1\" stroke-linecap=\"" + (SquareEnds(shape) ? "square" : "butt") +
             "\"";
      if (shape.dashOn > 0) {
        const int on = SquareEnds(shape) ? shape.dashOn - 1 : shape.dashOn;
        svg += " stroke-dasharray=\"" + std::to_string(on) + " " + std::to_string(shape.dashOn + shape.dashOff - on) + "\"";
      }
      svg += " d=\"" + PathData(shape.subpaths, false) + "\"/>\n";
    } else {
      svg += "<path fill=\"" + Colour(shape.colour) + "\" d=\"" + PathData(shape.subpaths, true) + "\"/>\n";
    }
  }
  if (!picture.texts.empty()) {
    svg += "<g font-family=\"" + std::string(VECTOR_FONT_FAMILY) + ",monospace\" font-size=\"" +
           std::to_string(VECTOR_FONT_SIZE) + "\" xml:space=\"preserve\">\n";
    for (const VectorText& t : picture.texts) {
      svg += "<text x=\"" + std::to_string(t.x) + "\" y=\"" + std::to_string(t.y) + "\" fill=\"" + Colour(t.colour) + "\"";
      if (t.alignEnd) svg += " text-anchor=\"end\"";
      svg += ">" + Escaped(t.utf8) + "</text>\n";
    }
    svg += "</g>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace vtx::analysis
