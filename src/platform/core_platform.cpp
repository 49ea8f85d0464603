#include "platform/core_platform.h"

namespace vtx {

void CorePlatform::WaitRetrace() {
  const int64_t next = Retrace() + 1;
  SleepUntil(retraces.StartOf(next));
  input.RetracePassed();
  RetraceBegan(next);
}

void CorePlatform::Beep() {
  StartTone();  // may first open the sound, which takes a while once
  SleepUntil(Now() + int64_t{BEEP_MILLISECONDS} * 1000000);
}

void CorePlatform::PresentIfDue() {
  if (!Showing() || !view || !view->shownPage) return;
  if (!input.PresentDue(*view, Retrace(), forcePresent)) return;
  const int64_t start = Now();
  Show();
  presentNs += Now() - start;
}

}  // namespace vtx
