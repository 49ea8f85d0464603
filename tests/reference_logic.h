// The evaluation exactly as first written: a fixed number of in-place passes
// per flip-flop iteration, every row every pass. Kept as the reference that
// the fast evaluation must match state for state.
#pragma once

namespace vtx::reference {

void Relax(int passes);
void Evaluate();
bool TickClocks();
void ToggleButton(int i);

}  // namespace vtx::reference
