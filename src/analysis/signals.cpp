// Which objects are a circuit's inputs and outputs, and what the user called
// them: the label written beside each one.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "model/circuit.h"
#include "analysis/signals.h"

namespace vtx::analysis {

namespace {

// A label names an object when its text sits beside it on about the same row:
// its middle at most this far above or below the object's middle (y + 8).
// Text is 12 pixels high and objects 17, so a label written just above or
// below a part's wire still counts; one on the next row of parts does not,
// since that row's own object is nearer and is served first.
constexpr int ROW_TOLERANCE = 20;
// ... and no further to the side than this.
constexpr int SIDE_REACH = 160;

struct Label {
  int row;
  int x0, x1, middle;  // text extent on the screen
  std::string bytes;   // its characters, blanks for the empty places, trimmed
  bool used = false;
};

std::vector<Label> FindLabels() {
  std::vector<Label> labels;
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != LABEL) continue;
    uint8_t text[6];
    GetLabelText(o, text);
    std::string bytes;
    for (uint8_t c : text) bytes += static_cast<char>(c == 0 ? ' ' : c);
    const size_t last = bytes.find_last_not_of(' ');
    if (last == std::string::npos) continue;  // an empty label names nothing
    const size_t first = bytes.find_first_not_of(' ');
    Label label;
    label.row = i;
    label.x0 = o.x + 6 * static_cast<int>(first);
    label.x1 = o.x + 6 * static_cast<int>(last + 1);
    label.middle = o.y + 6;
    label.bytes = bytes.substr(first, last + 1 - first);
    labels.push_back(label);
  }
  return labels;
}

bool NamedFromTheLeft(SignalKind kind) { return kind == SignalKind::BUTTON || kind == SignalKind::CLOCK; }

// Squared distance from the object to the label on the side it is named
// from, or -1 when the label is not on that side of it on about its row.
long Distance(const Signal& signal, const Label& label) {
  const CircuitObject& o = circuit.rows[signal.row];
  const int dy = std::abs(label.middle - (o.y + 8));
  if (dy > ROW_TOLERANCE) return -1;
  int dx;
  if (NamedFromTheLeft(signal.kind)) {
    if (label.x0 >= o.x) return -1;
    dx = std::max(0, o.x - label.x1);
  } else {
    if (label.x0 <= o.x) return -1;
    dx = std::max(0, label.x0 - (o.x + BodyWidth(o.type)));
  }
  if (dx > SIDE_REACH) return -1;
  return static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
}

// Nearest pairs first, each label and each object taken once: two buttons
// side by side with one label between them do not both take its name.
void NameFromLabels(std::vector<Signal*> signals, std::vector<Label>& labels) {
  struct Pair {
    long distance;
    size_t signal, label;
  };
  std::vector<Pair> pairs;
  for (size_t s = 0; s < signals.size(); ++s)
    for (size_t l = 0; l < labels.size(); ++l) {
      if (labels[l].used) continue;
      long d = Distance(*signals[s], labels[l]);
      if (d >= 0) pairs.push_back({d, s, l});
    }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<bool> named(signals.size(), false);
  for (const Pair& p : pairs) {
    if (named[p.signal] || labels[p.label].used) continue;
    named[p.signal] = true;
    labels[p.label].used = true;
    signals[p.signal]->glyphs = labels[p.label].bytes;
  }
}

const char* DefaultPrefix(SignalKind kind) {
  switch (kind) {
    case SignalKind::BUTTON: return "B";
    case SignalKind::TERMINAL: return "T";
    case SignalKind::CLOCK: return "CLK";
    case SignalKind::FLIP_FLOP: return "FF";
    case SignalKind::LATCH: return "L";
  }
  return "?";
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view Stripped(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

CircuitSignals FindSignals() {
  CircuitSignals found;
  int flipFlops = 0, latches = 0;
  for (int i = 0; i < circuit.count; ++i) {
    Signal s;
    s.row = i;
    std::vector<Signal>* list = nullptr;
    int number = 0;
    switch (circuit.rows[i].type) {
      case BUTTON: s.kind = SignalKind::BUTTON, list = &found.buttons, number = static_cast<int>(list->size()) + 1; break;
      case TERMINAL: s.kind = SignalKind::TERMINAL, list = &found.terminals, number = static_cast<int>(list->size()) + 1; break;
      case CLOCK: s.kind = SignalKind::CLOCK, list = &found.clocks, number = static_cast<int>(list->size()) + 1; break;
      case FLIP_FLOP: s.kind = SignalKind::FLIP_FLOP, list = &found.memories, number = ++flipFlops; break;
      case LATCH: s.kind = SignalKind::LATCH, list = &found.memories, number = ++latches; break;
      default: continue;
    }
    s.glyphs = DefaultPrefix(s.kind) + std::to_string(number);
    list->push_back(s);
  }

  // Inputs and outputs first, so that their names never depend on whether the
  // clocks and memories are asked for too.
  std::vector<Label> labels = FindLabels();
  std::vector<Signal*> first, second;
  for (Signal& s : found.buttons) first.push_back(&s);
  for (Signal& s : found.terminals) first.push_back(&s);
  for (Signal& s : found.clocks) second.push_back(&s);
  for (Signal& s : found.memories) second.push_back(&s);
  NameFromLabels(first, labels);
  NameFromLabels(second, labels);

  // Two labels may read the same: the later signals get a number added so
  // that every name picks out one signal.
  std::vector<Signal*> all = first;
  all.insert(all.end(), second.begin(), second.end());
  std::sort(all.begin(), all.end(), [](const Signal* a, const Signal* b) { return a->row < b->row; });
  std::vector<std::string> taken;
  for (Signal* s : all) {
    std::string name = s->glyphs;
    for (int n = 2; std::find(taken.begin(), taken.end(), AsciiLower(name)) != taken.end(); ++n)
      name = s->glyphs + "_" + std::to_string(n);
    s->glyphs = name;
    taken.push_back(AsciiLower(name));
    s->name = Cp437ToUtf8(name);
  }
  return found;
}

bool SameName(std::string_view a, std::string_view b) { return AsciiLower(Stripped(a)) == AsciiLower(Stripped(b)); }

size_t DisplayWidth(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string Cp437ToUtf8(std::string_view text) {
  // The upper half of code page 437, 16 characters a line.
  static const char* const upper[8] = {
      "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
  };
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else if (c >= 0x80) {
      // Find the (c & 15)-th character of its line.
      const char* p = upper[(c - 0x80) / 16];
      for (int k = c % 16; k > 0; --k) {
        ++p;
        while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
      }
      const char* q = p + 1;
      while ((static_cast<unsigned char>(*q) & 0xC0) == 0x80) ++q;
      out.append(p, q);
    } else {
      out += '?';  // control codes draw as pictures in the font; no text for them
    }
  }
  return out;
}

}  // namespace vtx::analysis
