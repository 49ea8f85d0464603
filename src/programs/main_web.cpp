// voltarix in the browser: the program on the web platform, with the circuit
// folder kept in IndexedDB (mounted as the current directory by the page's
// script before main runs), and a few entry points the page calls between
// retraces.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/circuit_file.h"
#include "io/print_decode.h"
#include "model/circuit.h"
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
    status = vtx::RunProgram(static_cast<int>(options.arguments.size()) - 1, options.arguments.data(), platform);
  }
  vtx_js_program_ended(status);
  return status;
}
