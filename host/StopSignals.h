// StopSignals: SIGINT and SIGTERM end a host run cleanly. The handler only
// records the signal; the frame loop reads it between frames, so the frame
// in progress completes and the run's tear-down (and its save) still runs.
// A second signal of the same kind takes the default action, so a run stuck
// in a frame can still be stopped.
#pragma once

class StopSignals {
 public:
  // Installs the handlers in place of whatever is there (the audio
  // start-up's, which only queue an event the headless loop never reads).
  static void install();
  // The signal received since install(), or 0.
  static int received();
  // The process exit status for a run ended by `signal`: 128 + its number.
  static int exitStatus(int signal) { return 128 + signal; }
  // "SIGINT", "SIGTERM" or "signal N".
  static const char* name(int signal);
};
