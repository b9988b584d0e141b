/*
 * Formats printf-style messages into LogLine values and hands each to one process-wide sink, or to
 * stderr when no sink is set. Both log functions run through formatv and then emit. setLogSink
 * swaps the shared sink and returns the former one; LogCapture relies on this to collect lines
 * during its lifetime and put the former sink back afterwards. Nested captures must therefore end
 * in reverse order of their creation.
 */
#include "kite/Log.h"

#include <cstdarg>
#include <cstdio>

namespace kite {
namespace {

LogSink& sink() {
  static LogSink s;
  return s;
}

std::string formatv(const char* format, va_list args) {
  // Reading a va_list uses it up, so the first pass works on a copy and args stays fresh for the
  // second.
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  // A formatting error yields an empty text, which is still emitted as a line.
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // Reached from 512 characters up, since 511 and the terminator fill the stack buffer. The extra
  // byte takes the terminator and is cut off again below.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(&out[0], out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "D";
    case LogLevel::Info:
      return "I";
    case LogLevel::Warn:
      return "W";
    case LogLevel::Error:
      return "E";
    case LogLevel::Plain:
      break;
  }
  return "";
}

void emit(LogLine line) {
  // Lines are single lines: a format ending in newlines loses them here.
  while (!line.text.empty() && line.text.back() == '\n') line.text.pop_back();
  if (sink()) {
    sink()(line);
    return;
  }
  if (line.level == LogLevel::Plain)
    std::fprintf(stderr, "%s\n", line.text.c_str());
  else
    std::fprintf(stderr, "%s/%s: %s\n", levelName(line.level), line.tag.c_str(), line.text.c_str());
}

}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine line;
  line.text = formatv(format, args);
  va_end(args);
  emit(std::move(line));
}

void logTagged(LogLevel level, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine line;
  line.level = level;
  line.tag = tag ? tag : "";
  line.text = formatv(format, args);
  va_end(args);
  emit(std::move(line));
}

LogSink setLogSink(LogSink s) {
  LogSink previous = std::move(sink());
  sink() = std::move(s);
  return previous;
}

LogCapture::LogCapture() {
  // The lambda keeps this, so the capture must stay at its address until the destructor takes the
  // sink out.
  previous_ = setLogSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

bool LogCapture::contains(const std::string& fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(const std::string& exactText) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.text == exactText) ++n;
  return n;
}

}  // namespace kite
