// Feeds arbitrary bytes to the circuit file reader: loaded and inserted into a
// non-empty circuit, then evaluated and saved. Every row the reader lets in
// must be safe for evaluation and the other units that follow references.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/circuit_file.h"
#include "model/circuit.h"
#include "model/logic.h"
#include "platform/headless.h"
#include "shell/program.h"
#include "platform/services.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vtx;
  static fuzz::Machine machine;
  machine.Reset();
  const std::string path = fuzz::ScratchFile("input.vtx");
  const std::string out = fuzz::ScratchFile("output.vtx");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  LoadCircuit(path.c_str());
  fuzz::CheckCircuit();
  Evaluate();
  // Insert into what is there now, as the Insert command does.
  InsertCircuit(path.c_str());
  fuzz::CheckCircuit();
  Evaluate();
  TickClocks();
  for (int i = 0; i < circuit.count; ++i)
    if (circuit.rows[i].type == BUTTON) ToggleButton(i);
  fuzz::DrawEverything();
  SaveCircuit(out.c_str());
  fuzz::CheckCircuit();
  return 0;
}
