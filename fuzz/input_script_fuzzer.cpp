// Feeds arbitrary bytes to the host's input-script parser as one script, and
// checks what an accepted script gives: events sorted by frame, every frame
// within the script's bounds (a tap's lift one past them at most), touch ids
// in range and finite coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!parseScript(text, "fuzz.txt", events, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
    return 0;
  }
  long previous = 1;
  for (const ScriptEvent& e : events) {
    if (e.frame < previous || e.frame > kMaxScriptFrame + 1) __builtin_trap();
    if (e.touchId < 0 || e.touchId > 1000) __builtin_trap();
    if (!std::isfinite(e.x) || !std::isfinite(e.y)) __builtin_trap();
    previous = e.frame;
  }
  return 0;
}
