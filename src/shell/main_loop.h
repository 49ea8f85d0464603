// The main loop: one polling pass after another, never returning.
#pragma once
#include <cstdint>

namespace vtx {

[[noreturn]] void MainLoop();
// The loop's start and one pass, for tests that drive it pass by pass.
void StartMainLoop();
void MainLoopPass();
void ResetMainLoop();

}  // namespace vtx
