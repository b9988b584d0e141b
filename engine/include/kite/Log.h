// Log: the one diagnostic channel. Free-form printf-style lines go to a sink
// (stderr by default); tests and the host install their own sink to capture
// or print them. It does not buffer, filter or rotate.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kite {

enum class LogLevel { Plain, Debug, Info, Warn, Error };

struct LogLine {
  LogLevel level = LogLevel::Plain;
  std::string tag;   // empty for plain lines
  std::string text;  // without a trailing newline
};

using LogSink = std::function<void(const LogLine&)>;

// printf-style; one call is one line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line with a level and a tag, like the platform log's own lines.
void logTagged(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Replaces the sink; returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

// Collects every line while it lives (and still forwards nothing).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  std::vector<std::string> texts() const;
  bool contains(const std::string& fragment) const;
  size_t count(const std::string& exactText) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  LogSink previous_;
};

}  // namespace kite
