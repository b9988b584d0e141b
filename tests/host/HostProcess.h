// Runs the real host executable (HOST_BINARY) with arguments and collects
// what it printed (standard output and error together).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct HostRun {
  int status = -1;  // as pclose returns it
  std::string output;
  int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

inline HostRun runHost(const std::string& args) {
  HostRun r;
  const std::string cmd = std::string(HOST_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  r.status = pclose(p);
  return r;
}

}  // namespace testing_support
