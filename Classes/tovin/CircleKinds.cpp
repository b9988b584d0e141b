#include "CircleKinds.h"

std::string CircleKinds::className(int kind) {
  if (kind < 1 || kind > kCount) return {};
  return "CircleType" + std::to_string(kind);
}

int CircleKinds::kindOfClass(const std::string& name) {
  for (int kind = 1; kind <= kCount; ++kind)
    if (name == className(kind)) return kind;
  return 0;
}

void CircleKinds::registerLoaders(kite::NodeLoaderLibrary* /*library*/) {}
