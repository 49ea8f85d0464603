// Helpers shared by the fuzz targets: a quiet headless machine, scratch
// files, the artwork, and the invariants that must hold after every operation.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/circuit.h"
#include "platform/headless.h"
#include "shell/program.h"
#include "platform/services.h"

namespace vtx::fuzz {

struct Machine {
  HeadlessPlatform* platform = nullptr;
  void Reset() {
    delete platform;
    platform = new HeadlessPlatform(Script{}, 1 << 30);
    platform->echoBeeps = false;
    platform->echoConsole = false;
    UsePlatform(platform);
    ResetProgramState();
  }
};

// A folder of its own for each fuzz process, made on first use.
inline const std::string& ScratchDirectory() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/voltarix-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) {
      std::perror("voltarix fuzz: mkdtemp");
      std::abort();
    }
    dir = made;
  }
  return dir;
}

inline std::string ScratchFile(const char* name) { return ScratchDirectory() + "/" + name; }

// Stops the run with a message a reader of the crash log understands.
[[noreturn]] inline void Broken(const char* what, int row) {
  std::fprintf(stderr, "voltarix fuzz: invariant broken: %s (row %d, count %d)\n", what, row, circuit.count);
  std::abort();
}

// count within 0..500, no DELETED row, every non-LABEL input -1 or a
// non-LABEL row in use.
inline void CheckCircuit() {
  if (circuit.count < 0 || circuit.count > MAX_OBJECTS) Broken("count outside 0..500", -1);
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == DELETED) Broken("DELETED row in use", i);
    if (o.type < AND || o.type > LABEL) Broken("type outside 1..16", i);
    if (o.type == LABEL) continue;
    for (int16_t ref : {o.inputA, o.inputB}) {
      if (ref == -1) continue;
      if (ref < 0 || ref >= circuit.count) Broken("input names no row in use", i);
      if (circuit.rows[ref].type == LABEL) Broken("input names a LABEL", i);
    }
  }
}

// Loads VOLTARIX.BMP once (it lies beside the fuzz executables; the fuzz
// build copies it there). Without it every picture would be empty and the
// drawing code would hardly run, so a missing file stops the fuzzer.
void LoadArtworkOnce();

// The full redraw on a set-up screen with the real artwork.
void DrawEverything();

}  // namespace vtx::fuzz
