// Command-line options of the desktop host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
  int frameWidth = 960;
  int frameHeight = 640;
  int language = 0;  // the engine's language number
  int targetOs = 3;  // the engine's platform number (Android)
  bool tablet = false;
  bool hasStartTime = false;
  int64_t startTime = 0;  // seconds since the epoch (UTC)
  long utcOffset = 0;
  bool hasUtcOffset = false;
  long frames = 600;
  std::string inputFile;
  std::string writableDir = "writable";
  std::string resourceDir = "resources";
  bool resourceDirGiven = false;  // --resources was given
  std::string configFile;         // default: <resources>/config.json
  std::string bridgeReplies;      // scripted bridge replies; none by default
  std::string bridgeTranscript;   // default: <writable>/bridge-transcript.jsonl
  bool quiet = false;
  bool audioLog = false;        // log every sound started
  bool logFrames = false;       // prefix log lines with the frame number
  bool framesGiven = false;     // --frames or --seconds was given
  bool window = false;          // draw in an SDL2 window, paced in real time
  std::string firstScene;       // --scene: a scene class started in place of the logo
  long level = -1;              // --level: the Emberway level entered after the launch
  bool promoAtStart = false;    // --promo-at-start: the title opens the store-channel pop-up
  std::string frameHashesFile;  // --frame-hashes: a hash of every drawn frame
  std::string screenshotDir;
  std::vector<long> screenshotFrames;  // ascending frame numbers
  bool dumpSettings = false;           // --dump-settings: print the stored settings, exit
};

// Fills `out` from argv. Returns false (after printing why) on bad input;
// sets `helpShown` when --help was asked for.
bool parseHostOptions(int argc, char** argv, HostOptions& out, bool& helpShown);
void printHostHelp();
// "2026-03-01T08:30:00Z", "2026-03-01" or plain epoch seconds.
bool parseInstant(const std::string& text, int64_t& seconds);
// "f90,1.5,3": frame numbers, or seconds meaning the first frame that
// completes at or after that time (frame k completes at k / 60 s).
bool parseFrameList(const std::string& text, std::vector<long>& frames);
