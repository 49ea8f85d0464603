// The main loop: one polling pass after another, never returning.
#pragma once
#include <cstdint>

namespace vtx {

[[noreturn]] void MainLoop();
// The loop's start and one pass, for tests that drive it pass by pass.
void StartMainLoop();
void MainLoopPass();
// Commands that remove or renumber rows end any gesture in progress, so a
// gesture never goes on naming a row that is now another one.
void EndGestures();
void ResetMainLoop();

}  // namespace vtx
