/*
 * Turns the command line into a HostOptions by walking argv once from left to right. Text values
 * are stored as given, while numbers, frame lists and instants go through small parsers that
 * accept a value only when the entire text fits. The first bad argument prints a reason to stderr
 * and stops the walk, with the options before it already stored. A check that involves two options
 * waits until the walk is over, because they may come in either order.
 */
#include "HostOptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kite/Platform.h"

namespace {

// Accepts a decimal number that fills the whole text; strtol also lets leading blanks and a sign
// through. errno is cleared first because strtol sets it on overflow but never resets it. On
// failure `out` keeps its value.
bool parseLong(const char* text, long& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end) return false;
  out = v;
  return true;
}

// Overflow needs no errno check here: strtod then returns an infinity, which isfinite refuses
// together with the words "inf" and "nan".
bool parseDouble(const char* text, double& out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// Gathers the frames in a local list and swaps it in at the end, so a bad item leaves `frames` as
// it was. For example, "f90,1.5,3" gives 90, 90 and 180, stored as 90 and 180.
bool parseFrameList(const std::string& text, std::vector<long>& frames) {
  std::vector<long> out;
  size_t start = 0;
  // The bound includes the text's size so that an empty text or a trailing comma yields one more,
  // empty item. Neither parser takes an empty item, so "f90," is refused.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    long f = 0;
    double t = 0;
    if (item.size() > 1 && item[0] == 'f' && parseLong(item.c_str() + 1, f) && f >= 1) {
      out.push_back(f);
    } else if (parseDouble(item.c_str(), t) && t >= 0 && t <= 1e6) {
      // Frame k completes at k / 60 s, so the time is rounded up: 1.5 s gives 90, and 1.51 s gives
      // 90.6 and so 91. Subtracting 1e-9 keeps a product that lands a hair above a whole number
      // from moving on a frame. Time 0 gives frame 1, the lowest there is.
      out.push_back(std::max(1L, static_cast<long>(std::ceil(t * 60 - 1e-9))));
    } else {
      return false;
    }
    start = comma + 1;
  }
  // unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  frames.swap(out);
  return true;
}

// The whole text is printf's format string, so a percent sign added to it must be doubled. The
// defaults it names are written out by hand and have to follow those in HostOptions.
void printHostHelp() {
  std::printf(
      "usage: host [options]\n"
      "Plays the platform side: creates the view, calls the library's application-creation\n"
      "entry and launch step, runs the 1/60 s frame loop and forwards scripted input.\n"
      "\n"
      "  --frame WxH          physical frame size in pixels (default 960x640)\n"
      "  --language L         language: code (en, zh, fr, es, ko, ja, ...) or number (default en)\n"
      "  --os N               target OS as the engine's platform number, or 'android' / 'ios'\n"
      "                       (default 3, Android)\n"
      "  --tablet             answer the is-tablet query with true\n"
      "  --start-time T       start instant of the clock: epoch seconds, YYYY-MM-DD or\n"
      "                       YYYY-MM-DDTHH:MM:SS[Z] (UTC); default: the real time at start.\n"
      "                       The clock then advances with the frames.\n"
      "  --utc-offset S       local time offset from UTC in seconds (default: the machine's)\n"
      "  --frames N           number of frames to run (default 600)\n"
      "  --seconds S          run S seconds of frames (S x 60 frames)\n"
      "  --scene NAME         run the scene class NAME first, in place of the logo scene\n"
      "                       (the launch step still runs); see docs/host.md\n"
      "  --level N            enter Emberway level N (0-based) after the launch step\n"
      "  --promo-at-start     set the show-promotion flag during the launch step, so that\n"
      "                       the title opens the store-channel pop-up\n"
      "  --input FILE         scripted input (touches, background/foreground); see docs/host.md\n"
      "  --writable DIR       writable directory (stored settings, downloads); default ./writable\n"
      "  --resources DIR      resource root (default ./resources; with --scene of a game that\n"
      "                       has resources of its own, ./resources-<game>)\n"
      "  --config FILE        configuration file (default <resources>/config.json)\n"
      "  --bridge-replies FILE\n"
      "                       scripted replies of the platform bridge; see docs/host.md\n"
      "  --bridge-transcript FILE\n"
      "                       where bridge messages are written, one JSON line each\n"
      "                       (default <writable>/bridge-transcript.jsonl)\n"
      "  --window             draw in a window, in real time; the mouse is touch 0 and\n"
      "                       closing the window ends the run (which then needs no length)\n"
      "  --screenshots DIR    write frames as DIR/frame-NNNNN.png (default: the last frame)\n"
      "  --screenshot-at T[,T...]\n"
      "                       frames to write: fNNN, or seconds (the first frame done by then)\n"
      "  --frame-hashes FILE  write a 64-bit FNV-1a hash of every drawn frame's RGBA pixels,\n"
      "                       one line a frame: '<frame> <16 hex digits>'\n"
      "  --audio-log          log every sound started (\"audio> effect NAME gain G\")\n"
      "  --log-frames         prefix each log line with its frame as [fNNN]\n"
      "  --quiet              do not print the log\n"
      "  --dump-settings      print every stored setting of the writable directory, one\n"
      "                       a line ('<type> <key> <value>', sorted), and exit\n"
      "  --help               this text\n");
}

// Plain seconds are tried first, so "2026" means 2026 seconds after the epoch and not a year.
// `seconds` is written only on success.
bool parseInstant(const std::string& text, int64_t& seconds) {
  long plain = 0;
  if (parseLong(text.c_str(), plain)) {
    seconds = plain;
    return true;
  }
  std::tm tm{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The count of converted fields tells the forms apart: 3 for a date alone, 6 for a date and
  // time, 7 when one more character follows, which must then be 'Z'.
  int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  // The length limit catches text left after the date: "2026-03-01T" also converts three fields
  // but has 11 characters.
  if (n == 3 && text.size() <= 10) {
    h = mi = s = 0;
  } else if (!(n == 6 || (n == 7 && tail == 'Z'))) {
    return false;
  }
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 60)
    return false;
  // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would apply the machine's time zone.
  seconds = static_cast<int64_t>(timegm(&tm));
  return true;
}

// A repeated option overwrites the earlier one, and --frames and --seconds share one field, so the
// later of the two wins.
bool parseHostOptions(int argc, char** argv, HostOptions& o, bool& helpShown) {
  helpShown = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps `i` onto the value, so the loop goes on after it. The next argument is taken whatever
    // it looks like, even if it starts with dashes.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "host: %s needs a value\n", arg.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    // Returns at once: later arguments are not looked at and the final check is skipped.
    if (arg == "--help" || arg == "-h") {
      printHostHelp();
      helpShown = true;
      return true;
    } else if (arg == "--tablet") {
      o.tablet = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--dump-settings") {
      o.dumpSettings = true;
    } else if (arg == "--audio-log") {
      o.audioLog = true;
    } else if (arg == "--log-frames") {
      o.logFrames = true;
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg == "--screenshots") {
      if (!value(v)) return false;
      o.screenshotDir = v;
    } else if (arg == "--frame-hashes") {
      if (!value(v)) return false;
      o.frameHashesFile = v;
    } else if (arg == "--screenshot-at") {
      if (!value(v)) return false;
      if (!parseFrameList(v, o.screenshotFrames)) {
        std::fprintf(stderr,
                     "host: bad --screenshot-at '%s' (expected fNNN or seconds, comma-separated)\n",
                     v);
        return false;
      }
    } else if (arg == "--frame") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char extra = 0;
      // The extra %c detects trailing text: "960x640" converts 2 fields, "960x640p" converts 3 and
      // is refused.
      if (std::sscanf(v, "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0 || w > 16384 ||
          h > 16384) {
        std::fprintf(stderr, "host: bad --frame '%s' (expected WxH)\n", v);
        return false;
      }
      o.frameWidth = w;
      o.frameHeight = h;
    } else if (arg == "--language") {
      if (!value(v)) return false;
      long n = 0;
      // A number is used as it is; only other text is looked up as a language code.
      if (parseLong(v, n)) {
        o.language = static_cast<int>(n);
      } else {
        int code = kite::Platform::languageFromCode(v);
        if (code < 0) {
          std::fprintf(stderr, "host: unknown --language '%s'\n", v);
          return false;
        }
        o.language = code;
      }
    } else if (arg == "--os") {
      if (!value(v)) return false;
      long n = 0;
      if (std::strcmp(v, "android") == 0)
        o.targetOs = 3;
      else if (std::strcmp(v, "ios") == 0)
        o.targetOs = 4;
      else if (parseLong(v, n) && n >= 0)
        o.targetOs = static_cast<int>(n);
      else {
        std::fprintf(stderr, "host: bad --os '%s'\n", v);
        return false;
      }
    } else if (arg == "--start-time") {
      if (!value(v)) return false;
      if (!parseInstant(v, o.startTime)) {
        std::fprintf(stderr, "host: bad --start-time '%s'\n", v);
        return false;
      }
      o.hasStartTime = true;
    } else if (arg == "--utc-offset") {
      if (!value(v)) return false;
      // The limit is 14 hours, or 50400 s, on either side of UTC.
      if (!parseLong(v, o.utcOffset) || std::labs(o.utcOffset) > 14 * 3600) {
        std::fprintf(stderr, "host: bad --utc-offset '%s'\n", v);
        return false;
      }
      o.hasUtcOffset = true;
    } else if (arg == "--frames") {
      if (!value(v)) return false;
      if (!parseLong(v, o.frames) || o.frames < 0) {
        std::fprintf(stderr, "host: bad --frames '%s'\n", v);
        return false;
      }
      o.framesGiven = true;
    } else if (arg == "--seconds") {
      if (!value(v)) return false;
      double s = 0;
      if (!parseDouble(v, s) || s < 0 || s > 1e6) {
        std::fprintf(stderr, "host: bad --seconds '%s'\n", v);
        return false;
      }
      // Rounds to the nearest frame, so 2.51 s gives 150.6 and so 151 frames. The limit of 1e6 s
      // keeps the result at 60000000 or less, which fits a 32-bit long.
      o.frames = std::lround(s * 60);
      o.framesGiven = true;
    } else if (arg == "--scene") {
      if (!value(v)) return false;
      o.firstScene = v;
    } else if (arg == "--level") {
      if (!value(v)) return false;
      // Negative values are refused because -1 stands for "no level asked for", and the upper
      // bound is there because the index is later converted to int.
      if (!parseLong(v, o.level) || o.level < 0 || o.level > INT_MAX) {
        std::fprintf(stderr, "host: bad --level '%s' (expected a level index from 0)\n", v);
        return false;
      }
    } else if (arg == "--promo-at-start") {
      o.promoAtStart = true;
    } else if (arg == "--input") {
      if (!value(v)) return false;
      o.inputFile = v;
    } else if (arg == "--writable") {
      if (!value(v)) return false;
      o.writableDir = v;
    } else if (arg == "--resources") {
      if (!value(v)) return false;
      o.resourceDir = v;
      // Remembered apart from the path so that a --scene with resources of its own does not
      // replace a root the user chose.
      o.resourceDirGiven = true;
    } else if (arg == "--config") {
      if (!value(v)) return false;
      o.configFile = v;
    } else if (arg == "--bridge-replies") {
      if (!value(v)) return false;
      o.bridgeReplies = v;
    } else if (arg == "--bridge-transcript") {
      if (!value(v)) return false;
      o.bridgeTranscript = v;
    } else {
      std::fprintf(stderr, "host: unknown option '%s' (see --help)\n", arg.c_str());
      return false;
    }
  }
  if (!o.screenshotFrames.empty() && o.screenshotDir.empty()) {
    std::fprintf(stderr, "host: --screenshot-at needs --screenshots DIR\n");
    return false;
  }
  return true;
}
