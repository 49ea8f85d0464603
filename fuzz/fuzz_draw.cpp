#include "fuzz_support.h"

#if __has_include("display/drawing.h")
#include "display/drawing.h"
#endif

namespace vtx::fuzz {

void DrawEverything() {
#if __has_include("display/drawing.h")
  RedrawAll();
#endif
}

}  // namespace vtx::fuzz
