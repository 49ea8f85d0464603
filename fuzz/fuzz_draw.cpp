// The drawing half of the fuzz support, linked into every fuzz target.
#include <cstdio>
#include <cstdlib>

#include "display/artwork.h"
#include "display/drawing.h"
#include "display/screen.h"
#include "fuzz_support.h"

namespace vtx::fuzz {

void LoadArtworkOnce() {
  static bool loaded = false;
  if (loaded) return;
  SetExecutablePath(nullptr);  // look beside the running executable
  const std::string path = FindArtworkFile();
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "voltarix fuzz: VOLTARIX.BMP not found beside the fuzzer (build the artwork_copy target)\n");
    std::abort();
  }
  try {
    LoadArtwork();
  } catch (const ProgramEnd&) {
    std::fprintf(stderr, "voltarix fuzz: %s is not usable artwork\n", path.c_str());
    std::abort();
  }
  loaded = true;
}

void DrawEverything() {
  LoadArtworkOnce();
  InitScreen();
  RedrawAll();
}

}  // namespace vtx::fuzz
