// EWHazardSupport: the pieces the Emberway hazards share: reading their
// smoke puff, starting a loop after the "delay:" of a node name, and the
// heroine of the play layer they test against; the triggers read their
// numbers the same way.
#pragma once

#include <charconv>
#include <functional>
#include <string>

namespace kite {
class Node;
class Object;
}  // namespace kite

class EWHero;

namespace ew_hazard {

// The node-name key of the wait before a loop starts.
constexpr const char* kKeyDelay = "delay:";

// A scene file read with the registered node classes; null (logged with
// the file name) when it cannot be read.
kite::Node* readScene(const std::string& name, kite::Object* owner);

// The number at the start of text (blanks and a "+" skipped), in any
// locale; 0 without one.
template <class T>
T leadingNumber(const std::string& text) {
  T value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  if (first != last && *first == '+') ++first;
  std::from_chars(first, last, value);
  return value;
}

// The "delay:" seconds of a node name: a decimal number in any locale, 0
// for a text that is not one.
float delaySeconds(const std::string& text);

// Runs start at once when the node name has no "delay:", else as a chain of
// the node's actions after that many seconds (so a text that is not a
// number still waits for the next action step).
void startAfterDelay(kite::Node* node, const std::function<void()>& start);

// The heroine of the running play layer, or null when there is none.
EWHero* playHero();

}  // namespace ew_hazard
