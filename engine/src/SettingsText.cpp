/*
 * Converts setting values between text and numbers or booleans, and reads a whole file of the old
 * format into a map. parseLegacyFile splits the text into lines and hands the entry lines to
 * parseEntry, which undoes the escaping and has validForKind try the parser that belongs to the
 * kind, so one unreadable value refuses the file. Nothing is kept between calls; a failure travels
 * up as false with a reason in `problem`.
 */
#include "SettingsText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kite {
namespace settings_text {
namespace {

const char kHeader[] = "kite-settings 1";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool needsEscape(unsigned char c) { return c < 0x21 || c > 0x7E || c == '%'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False on a broken escape or a byte the writer would have escaped.
bool unescape(const std::string& field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '%') {
      if (needsEscape(static_cast<unsigned char>(c))) return false;
      out->push_back(c);
      continue;
    }
    // Both digits must lie inside the field: "%41" passes with 2 < 3, while "%4" has size 2 and
    // fails.
    if (i + 2 >= field.size()) return false;
    const int hi = hexValue(field[i + 1]);
    const int lo = hexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// One entry line: "<kind> <key> <value>".
bool parseEntry(const std::string& line, Entries* entries, std::string* problem) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  // The kind is one letter, so the first space sits at index 1; a third space is refused. In "i a
  // 5" the spaces are at 1 and 3, giving key "a" and text "5".
  if (first != 1 || second == std::string::npos ||
      line.find(' ', second + 1) != std::string::npos) {
    *problem = "not <kind> <key> <value>";
    return false;
  }
  Entry entry;
  entry.kind = line[0];
  std::string key;
  if (!unescape(line.substr(2, second - 2), &key) ||
      !unescape(line.substr(second + 1), &entry.text)) {
    *problem = "bad escape";
    return false;
  }
  if (!validForKind(entry.kind, entry.text)) {
    *problem = "value does not fit its kind";
    return false;
  }
  // emplace leaves an existing entry alone and reports false, so a duplicate key is caught instead
  // of overwriting the first.
  if (!entries->emplace(std::move(key), std::move(entry)).second) {
    *problem = "repeated key";
    return false;
  }
  return true;
}

}  // namespace

bool parseDouble(const std::string& text, double* out) {
  // strtod skips leading white space by itself, so a blank has to be refused before the call.
  if (text.empty() || isBlank(text[0])) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Comparing with the full length refuses trailing text and also a null byte inside the string.
  if (end != text.c_str() + text.size()) return false;
  *out = v;
  return true;
}

bool parseInt(const std::string& text, int* out) {
  if (text.empty() || isBlank(text[0])) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it; a stale ERANGE would reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return false;
  *out = static_cast<int>(v);
  return true;
}

bool parseBool(const std::string& text, bool* out) {
  if (text == "true" || text == "false") {
    *out = text == "true";
    return true;
  }
  return false;
}

int truncateToInt(double v) {
  if (std::isnan(v)) return 0;
  // The limits come first because converting a double outside int's range is undefined. 3e9 gives
  // INT_MAX; -2.9 passes both tests and gives -2.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// `format` must consume exactly one double; output past 63 characters is cut off.
std::string printNumber(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

bool validForKind(char kind, const std::string& text) {
  bool b;
  int i;
  double d;
  switch (kind) {
    case 'b':
      return parseBool(text, &b);
    case 'i':
      return parseInt(text, &i);
    case 'f':
    case 'd':
      return parseDouble(text, &d);
    case 's':
      return true;
    default:
      return false;
  }
}

const char* kindName(char kind) {
  switch (kind) {
    case 'b':
      return "bool";
    case 'i':
      return "int";
    case 'f':
      return "float";
    case 'd':
      return "double";
    default:
      return "string";
  }
}

// Appends without clearing `out`: "a b%" adds "a%20b%25".
void appendEscaped(const std::string& raw, std::string* out) {
  static const char hex[] = "0123456789ABCDEF";
  for (const char ch : raw) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside `hex`.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out->push_back('%');
      out->push_back(hex[c >> 4]);
      out->push_back(hex[c & 0xF]);
    } else {
      out->push_back(ch);
    }
  }
}

// `entries` must start empty, since the end line is checked against its size. After a failure it
// may hold the entries read so far.
bool parseLegacyFile(const std::string& text, Entries* entries, std::string* problem) {
  if (text.empty() || text.back() != '\n') {
    *problem = "does not end with a line break";
    return false;
  }
  size_t pos = 0;
  size_t lineNumber = 0;
  bool ended = false;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNumber;
    if (ended) {
      *problem = "text after the end line";
    } else if (lineNumber == 1) {
      // Good lines continue; whatever falls through has failed, and the shared exit below puts the
      // line number before the reason.
      if (line == kHeader) continue;
      *problem = "bad header";
    } else if (line.compare(0, 4, "end ") == 0) {
      ended = true;
      if (line == "end " + std::to_string(entries->size())) continue;
      *problem = "end line does not match the entries";
    } else if (parseEntry(line, entries, problem)) {
      continue;
    }
    *problem = "line " + std::to_string(lineNumber) + ": " + *problem;
    return false;
  }
  // A file cut off at a line break parses without error up to here; the absent end line gives it
  // away.
  if (!ended) {
    *problem = "no end line";
    return false;
  }
  return true;
}

}  // namespace settings_text
}  // namespace kite
