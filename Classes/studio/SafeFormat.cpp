/*
 * Fills "%s" and "%d" or "%i" placeholders from typed values without passing the pattern to
 * printf. A value is matched by kind first and by order within its kind, so a mismatch leaves text
 * standing instead of reading a wrong argument. "%%" prints one percent sign.
 */
#include "SafeFormat.h"

#include <vector>

#include "kite/Log.h"

std::string SafeFormat::Arg::str() const { return isText_ ? text_ : std::to_string(number_); }

namespace {

// The kind of value the placeholder at `pattern[i]` ('%') takes: 's', 'd'
// or 0 when the two characters are no placeholder.
char placeholderAt(const std::string& pattern, size_t i) {
  if (i + 1 >= pattern.size()) return 0;
  switch (pattern[i + 1]) {
    case 's':
      return 's';
    case 'd':
    case 'i':
      return 'd';
    default:
      return 0;
  }
}

}  // namespace

std::string SafeFormat::format(const std::string& pattern, std::initializer_list<Arg> args) {
  // Two queues, one per kind: "%s has %d" with the values 7 and "Ann" gives "Ann has 7".
  std::vector<const Arg*> numbers;
  std::vector<const Arg*> texts;
  for (const Arg& arg : args) (arg.isText() ? texts : numbers).push_back(&arg);
  size_t nextNumber = 0;
  size_t nextText = 0;
  size_t filled = 0;
  bool unfilled = false;
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const char kind = placeholderAt(pattern, i);
    if (kind == 0) {
      out += c;
      continue;
    }
    const std::vector<const Arg*>& queue = kind == 's' ? texts : numbers;
    size_t& next = kind == 's' ? nextText : nextNumber;
    if (next < queue.size()) {
      out += queue[next++]->str();
      ++filled;
    } else {
      unfilled = true;
      out.append(pattern, i, 2);
    }
    ++i;
  }
  // Catches both directions: a placeholder without a value, and a value without a placeholder.
  if (unfilled || filled < args.size())
    kite::log(
        "SafeFormat: \"%s\" does not take its %zu values (%zu filled); the rest print as "
        "they stand",
        pattern.c_str(), args.size(), filled);
  return out;
}
