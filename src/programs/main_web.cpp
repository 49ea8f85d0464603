// voltarix in the browser: the program on the web platform, with the circuit
// folder kept in IndexedDB (mounted as the current directory by the page's
// script before main runs), and a few entry points the page calls between
// retraces.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/on_screen.h"
#include "analysis/screen_export.h"
#include "analysis/table_format.h"
#include "analysis/timing_diagram.h"
#include "analysis/vector_picture.h"
#include "io/circuit_file.h"
#include "io/print_decode.h"
#include "model/circuit.h"
#include "model/undo.h"
#include "platform/web_platform.h"
#include "shell/options.h"
#include "shell/startup.h"

// Writes what is left to IndexedDB and tells the page the program ended
// (it then offers to start again). Awaited, so nothing is lost.
EM_ASYNC_JS(void, vtx_js_program_ended, (int status), {
  await Module.voltarix.programEnded(status);
});

extern "C" {

// Decodes one print job (the bytes of a PRINTnnn file) into `dots`,
// PRINT_PICTURE_WIDTH x PRINT_PICTURE_HEIGHT bytes, 1 a dot: 0 for a laser
// (PCL) job, 1 for a dot-matrix (ESC/P) one, -1 when the bytes are not a job.
EMSCRIPTEN_KEEPALIVE int vtx_web_decode_print(const uint8_t* bytes, int length, uint8_t* dots) {
  if (!bytes || length < 0 || !dots) return -1;
  vtx::PrintPicture picture;
  std::string error;
  std::string_view job(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  if (!vtx::DecodePrintJob(job, picture, error)) return -1;
  std::memcpy(dots, picture.dots.data(), picture.dots.size());
  return picture.language == vtx::PrintLanguage::PCL ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE int vtx_web_print_width() { return vtx::PRINT_PICTURE_WIDTH; }
EMSCRIPTEN_KEEPALIVE int vtx_web_print_height() { return vtx::PRINT_PICTURE_HEIGHT; }

// The KeyCode a key press gives, times two, plus one when the browser must
// not act on it too (the page's tests look at the key table through this).
EMSCRIPTEN_KEEPALIVE int vtx_web_translate_key(const char* code, const char* key, int modifiers) {
  vtx::WebKeyPress press = vtx::TranslateWebKey(code ? code : "", key ? key : "", static_cast<unsigned>(modifiers));
  return press.code * 2 + (press.handled ? 1 : 0);
}

// The circuit has changes not saved (the page asks before it is closed, and
// marks the title).
EMSCRIPTEN_KEEPALIVE int vtx_web_modified() { return vtx::circuit.modified != vtx::FALSE_VALUE ? 1 : 0; }

// Which version of the circuit the program holds: a number that changes
// whenever an edit, a load, an insert or a step through the history makes
// another version (the history's serial), and not when only the clocks run.
// The page's analyses tell by it that their answer is out of date.
EMSCRIPTEN_KEEPALIVE uint32_t vtx_web_circuit_version() { return vtx::HistoryAt(vtx::HistoryPresent()).serial; }

// The current circuit's file name, starting with '.' when it has none.
EMSCRIPTEN_KEEPALIVE const char* vtx_web_file_name() { return vtx::fileName; }

// The circuit as it is now, as the bytes of its file (the page's share
// links); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vtx_web_circuit_text(int* length) {
  static std::string text;
  text = vtx::CircuitFileText();
  if (length) *length = static_cast<int>(text.size());
  return text.data();
}

// ---- The analyses beside the picture: the circuit as the program holds it
// now, computed as vtxtool computes them, the program left as it was.

namespace {
std::string answer;              // the last analysis's JSON, valid until the next call
std::vector<uint8_t> diagramRgba;  // the last timing diagram, as canvas bytes
// The last timing diagram's trace: its SVG and WaveDrom files are made from
// it when the page asks for them, so drawing the diagram costs no more.
vtx::analysis::TraceRecording diagramTrace;
std::string download;  // the last file made for the page to download, valid until the next call
constexpr int MAX_PAGE_TICKS = 100000;  // the page's trace: a CSV of some megabytes at most

const char* Download(std::string bytes, int* length) {
  download = std::move(bytes);
  if (length) *length = static_cast<int>(download.size());
  return download.data();
}
}  // namespace

// The truth table as JSON: {"message"} when there is none (too many
// buttons, or none and no terminal); else {"columns", "inputs" (how many of
// the columns), "rows" (a string of 0 and 1 per row), "csv" (what vtxtool
// table --format csv prints)}, and with an expected table (its text and
// name, or null) "differing" (the rows whose outputs it gives otherwise) or
// "expectedProblem".
EMSCRIPTEN_KEEPALIVE const char* vtx_web_truth_table(const char* expected, const char* expectedName) {
  using vtx::analysis::JsonString;
  const std::string expectedText = expected ? expected : "";
  const vtx::analysis::TableOnScreen t =
      vtx::analysis::TableOfCircuitOnScreen(expected ? &expectedText : nullptr, expectedName ? expectedName : "");
  if (!t.message.empty()) {
    answer = "{\"message\": " + JsonString(t.message) + "}";
    return answer.c_str();
  }
  answer = "{\"columns\": [";
  size_t n = 0;
  for (const auto* list : {&t.table.inputs, &t.table.outputs})
    for (const vtx::analysis::Signal& s : *list) answer += (n++ ? ", " : "") + JsonString(s.name);
  answer += "], \"inputs\": " + std::to_string(t.table.inputs.size()) + ", \"rows\": [";
  for (size_t r = 0; r < t.table.rows.size(); ++r) {
    std::string bits;
    for (uint8_t v : t.table.rows[r]) bits += v ? '1' : '0';
    answer += (r ? ",\"" : "\"") + bits + "\"";
  }
  answer += "], \"csv\": " + JsonString(t.csv);
  if (expected) {
    if (!t.expectedProblem.empty()) {
      answer += ", \"expectedProblem\": " + JsonString(t.expectedProblem);
    } else {
      answer += ", \"differing\": [";
      bool first = true;
      for (size_t r = 0; r < t.differing.size(); ++r)
        if (t.differing[r]) answer += (first ? "" : ", ") + std::to_string(r), first = false;
      answer += "]";
    }
  }
  answer += "}";
  return answer.c_str();
}

// The trace over `ticks` clock toggles as JSON {"csv" (vtxtool trace --format
// csv), "width", "height", "ticks"}, and its timing diagram drawn `scale`
// times as large (as vtxtool trace --png --scale draws it) into
// vtx_web_diagram_rgba().
EMSCRIPTEN_KEEPALIVE const char* vtx_web_timing_diagram(int ticks, int scale) {
  ticks = std::clamp(ticks, 0, MAX_PAGE_TICKS);
  scale = std::clamp(scale, 1, 8);
  vtx::analysis::TraceOnScreen t = vtx::analysis::TraceOfCircuitOnScreen(static_cast<uint64_t>(ticks));
  diagramTrace = std::move(t.recording);
  const int w = t.diagram.width * scale, h = t.diagram.height * scale;
  diagramRgba.assign(static_cast<size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = t.diagram.rgb[static_cast<size_t>(y / scale) * t.diagram.width + x / scale];
      uint8_t* p = &diagramRgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  answer = "{\"csv\": " + vtx::analysis::JsonString(t.csv) + ", \"width\": " + std::to_string(w) +
           ", \"height\": " + std::to_string(h) + ", \"ticks\": " + std::to_string(ticks) + "}";
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* vtx_web_diagram_rgba() { return diagramRgba.data(); }

// The last timing diagram's trace as a file, its bytes those vtxtool trace
// writes: `kind` 0 the diagram as SVG, `scale` times its size (--svg with
// --scale), 1 the WaveDrom JSON (--wavedrom).
EMSCRIPTEN_KEEPALIVE const char* vtx_web_diagram_file(int kind, int scale, int* length) {
  if (kind == 1) return Download(vtx::analysis::WaveDromJson(diagramTrace), length);
  const vtx::analysis::VectorPicture picture = vtx::analysis::TimingDiagramVectors(diagramTrace);
  return Download(vtx::analysis::SvgDocument(picture, std::clamp(scale, 1, 8)), length);
}

// The screen as it is shown now as SVG, the bytes vtxtool render -o OUT.svg
// writes for the same screen: `noBar` and `crop` as its --no-bar and --crop.
EMSCRIPTEN_KEEPALIVE const char* vtx_web_picture_svg(int noBar, int crop, int* length) {
  const vtx::analysis::ScreenArea area = vtx::analysis::PictureArea(noBar != 0, crop != 0);
  return Download(vtx::analysis::SvgDocument(vtx::analysis::PictureOnScreen(area)), length);
}

}  // extern "C"

int main(int argc, char** argv) {
  // This emscripten starts with a umask of 0777, so every file the program
  // made would have no permissions, and the browser's file system (which
  // checks them) could not read it back. A login shell's usual one instead.
  umask(022);
  // The page passes the palette it remembers as an option (--palette=safe).
  vtx::ProgramOptions options;
  int status = vtx::ParseProgramOptions(argc, argv, options);
  if (status == vtx::OPTIONS_RUN) {
    vtx::SetPalette(options.palette);
    vtx::WebPlatform platform;
    // With the recovery journal the page keeps in IndexedDB (io/journal_web.cpp).
    status = vtx::RunProgram(static_cast<int>(options.arguments.size()) - 1, options.arguments.data(), platform, true);
  }
  vtx_js_program_ended(status);
  return status;
}
