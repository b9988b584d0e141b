#include "ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double kFrameTime = 1.0 / 60;

bool parseFloat(const std::string& word, float& out) {
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

bool parseInt(const std::string& word, int& out) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end || v < 0 || v > 1000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

bool parseScriptTime(const std::string& word, long& frame) {
  char* end = nullptr;
  if (!word.empty() && word[0] == 'f') {
    long f = std::strtol(word.c_str() + 1, &end, 10);
    if (end == word.c_str() + 1 || *end || f < 1) return false;
    frame = f;
    return true;
  }
  double t = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end || !std::isfinite(t) || t < 0 || t > 1e6) return false;
  frame = static_cast<long>(std::ceil(t / kFrameTime - 1e-9)) + 1;
  return true;
}

bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  events.clear();
  auto fail = [&](const std::string& why) {
    error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (w.size() < 2) return fail("expected '<time> <command> [arguments]'");
    ScriptEvent e;
    e.line = lineNo;
    if (!parseScriptTime(w[0], e.frame)) return fail("bad time '" + w[0] + "'");
    const std::string& cmd = w[1];
    if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") {
      if (w.size() != 5) return fail(cmd + " takes <id> <x> <y>");
      if (!parseInt(w[2], e.touchId)) return fail("bad touch id '" + w[2] + "'");
      if (!parseFloat(w[3], e.x) || !parseFloat(w[4], e.y)) return fail("bad coordinates");
      e.kind = cmd == "down"   ? ScriptEvent::Kind::TouchDown
               : cmd == "move" ? ScriptEvent::Kind::TouchMove
               : cmd == "up"   ? ScriptEvent::Kind::TouchUp
                               : ScriptEvent::Kind::TouchCancel;
      events.push_back(e);
    } else if (cmd == "tap") {
      if (w.size() != 4) return fail("tap takes <x> <y>");
      if (!parseFloat(w[2], e.x) || !parseFloat(w[3], e.y)) return fail("bad coordinates");
      e.kind = ScriptEvent::Kind::TouchDown;
      events.push_back(e);
      e.kind = ScriptEvent::Kind::TouchUp;
      ++e.frame;
      events.push_back(e);
    } else if (cmd == "background" || cmd == "foreground" || cmd == "quit") {
      if (w.size() != 2) return fail(cmd + " takes no arguments");
      e.kind = cmd == "background"   ? ScriptEvent::Kind::Background
               : cmd == "foreground" ? ScriptEvent::Kind::Foreground
                                     : ScriptEvent::Kind::Quit;
      events.push_back(e);
    } else {
      return fail("unknown command '" + cmd + "'");
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}
