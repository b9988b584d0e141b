/*
 * Parses the options, builds the hooks and runs the host; the hooks come before the moves because
 * making them may change the options.
 */
#include "Host.h"
#include "SystemHooks.h"

int main(int argc, char** argv) {
  HostOptions options;
  bool help = false;
  if (!parseHostOptions(argc, argv, options, help)) return 2;
  if (help) return 0;
  HostHooks hooks;
  if (!SystemHooks::make(options, hooks)) return 2;
  return Host(std::move(options), std::move(hooks)).run();
}
