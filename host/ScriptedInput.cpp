/*
 * Reads a script line by line into events that carry a frame number. Each line is cut at its
 * comment mark, split into words, and has its time and then its arguments checked by the strict
 * word parsers; the first failure ends the parse with a message naming the file and line. Once all
 * lines are read, the events are sorted by frame, so script lines need not be in time order.
 */
#include "ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double kFrameTime = 1.0 / 60;

// True when strtol/strtod stopped at the end of the word itself, not at a
// NUL inside it.
bool consumedAll(const std::string& word, const char* begin, const char* end) {
  return end != begin && end == word.c_str() + word.size();
}

// A finite value that stays finite as a float.
bool parseFloat(const std::string& word, float& out) {
  // The range is checked on the double, because converting a value beyond float's range is
  // undefined behaviour.
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (!consumedAll(word, word.c_str(), end) || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
    return false;
  out = static_cast<float>(v);
  return true;
}

bool parseTouchId(const std::string& word, int& out) {
  long v = 0;
  if (!parseScriptInteger(word, 0, 1000, v)) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

bool parseScriptInteger(const std::string& word, long min, long max, long& out) {
  // Only digits: strtol alone would also take blanks and a sign.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  // Base 10 is fixed, so leading zeros do not mean octal: "010" is 10. On overflow strtol returns
  // the limit of long, which a wide [min, max] could admit, hence the ERANGE check.
  const long v = std::strtol(word.c_str(), &end, 10);
  if (errno == ERANGE || !consumedAll(word, word.c_str(), end) || v < min || v > max) return false;
  out = v;
  return true;
}

bool parseScriptTime(const std::string& word, long& frame) {
  if (!word.empty() && word[0] == 'f')
    return parseScriptInteger(word.substr(1), 1, kMaxScriptFrame, frame);
  char* end = nullptr;
  const double t = std::strtod(word.c_str(), &end);
  if (!consumedAll(word, word.c_str(), end) || !std::isfinite(t) || t < 0) return false;
  // Frame n starts at (n - 1) / 60 s, so 1.5 s gives 90 + 1 = 91 and 0 s gives 1. This is one more
  // than parseFrameList gives for 1.5 s, since that function looks for the frame completed by
  // then. The 1e-9 absorbs rounding error in the division.
  const double f = std::ceil(t / kFrameTime - 1e-9) + 1;
  // Compared as a double, before the cast, because a huge time would not fit a long.
  if (f > static_cast<double>(kMaxScriptFrame)) return false;
  frame = static_cast<long>(f);
  return true;
}

bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Old events are dropped first; after a failure the list holds the events of the lines before
  // the bad one, unsorted.
  events.clear();
  auto fail = [&](const std::string& why) {
    error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const size_t hash = raw.find('#');
    // Blank and comment-only lines end up without words and are skipped, but they have been
    // counted, so reported line numbers match the file.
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
      if (!parseTouchId(w[2], e.touchId)) return fail("bad touch id '" + w[2] + "'");
      if (!parseFloat(w[3], e.x) || !parseFloat(w[4], e.y)) return fail("bad coordinates");
      e.kind = cmd == "down"   ? ScriptEvent::Kind::TouchDown
               : cmd == "move" ? ScriptEvent::Kind::TouchMove
               : cmd == "up"   ? ScriptEvent::Kind::TouchUp
                               : ScriptEvent::Kind::TouchCancel;
      events.push_back(e);
    } else if (cmd == "tap") {
      if (w.size() != 4) return fail("tap takes <x> <y>");
      if (!parseFloat(w[2], e.x) || !parseFloat(w[3], e.y)) return fail("bad coordinates");
      // A tap becomes two events of touch 0: "f10 tap 100 50" is a down in frame 10 and an up in
      // frame 11.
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
  // Events of one frame must keep their script order, or an up could overtake its down. The sort
  // also places a tap's up after later lines that name the tap's own frame.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}
