// Helpers shared by the fuzz targets: a quiet headless machine, scratch
// files, and the invariants that must hold after every operation.
#pragma once
#include <cstdlib>
#include <string>

#include "model/circuit.h"
#include "platform/headless.h"
#include "shell/program.h"
#include "shell/services.h"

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

inline std::string ScratchFile(const char* name) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/voltarix-fuzz-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  return dir + "/" + name;
}

// count within 0..500, no DELETED row, every non-LABEL input -1 or a
// non-LABEL row in use.
inline void CheckCircuit() {
  if (circuit.count < 0 || circuit.count > MAX_OBJECTS) std::abort();
  for (int i = 0; i < circuit.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type < AND || o.type > LABEL) std::abort();
    if (o.type == LABEL) continue;
    for (int16_t ref : {o.inputA, o.inputB}) {
      if (ref == -1) continue;
      if (ref < 0 || ref >= circuit.count || circuit.rows[ref].type == LABEL) std::abort();
    }
  }
}

// Draws the circuit when the display is part of the build under test.
void DrawEverything();

}  // namespace vtx::fuzz
