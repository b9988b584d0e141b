/*
 * Keeps the last stop signal in a flag that the handler sets and received() reads; storing to a
 * sig_atomic_t is all the handler does, as little else is allowed there.
 */
#include "StopSignals.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_received = 0;

extern "C" void onStopSignal(int signal) { g_received = signal; }

void installFor(int signal) {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets interrupted system calls resume; SA_RESETHAND restores the default action
  // after the first signal.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void StopSignals::install() {
  installFor(SIGINT);
  installFor(SIGTERM);
}

int StopSignals::received() { return g_received; }

const char* StopSignals::name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  // Shared by all calls, so the next unknown signal overwrites the text.
  static char other[24];
  std::snprintf(other, sizeof other, "signal %d", signal);
  return other;
}
