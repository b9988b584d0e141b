#include "Host.h"

int main(int argc, char** argv) {
  HostOptions options;
  bool help = false;
  if (!parseHostOptions(argc, argv, options, help)) return 2;
  if (help) return 0;
  return Host(std::move(options)).run();
}
