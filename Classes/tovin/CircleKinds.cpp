/*
 * Ties the circle kinds to their class names and scene-file loaders. Both directions of the name
 * lookup rest on className, so the names used for registering and for searching cannot drift
 * apart. Registration walks the kinds from 1 to kCount and pairs each name with the loader that
 * loaderOf picks for it.
 */
#include "CircleKinds.h"

#include "CircleType10Loader.h"
#include "CircleType11Loader.h"
#include "CircleType12Loader.h"
#include "CircleType13Loader.h"
#include "CircleType1Loader.h"
#include "CircleType2Loader.h"
#include "CircleType3Loader.h"
#include "CircleType4Loader.h"
#include "CircleType5Loader.h"
#include "CircleType6Loader.h"
#include "CircleType7Loader.h"
#include "CircleType8Loader.h"
#include "CircleType9Loader.h"
#include "kite/NodeLoaderLibrary.h"

namespace {

// The loader of a kind, or null.
kite::NodeLoader* loaderOf(int kind) {
  // A new kind needs a case here as well as a higher kCount; with only the count raised, its name
  // would exist but registerLoaders would skip it.
  switch (kind) {
    case 1:
      return CircleType1Loader::loader();
    case 2:
      return CircleType2Loader::loader();
    case 3:
      return CircleType3Loader::loader();
    case 4:
      return CircleType4Loader::loader();
    case 5:
      return CircleType5Loader::loader();
    case 6:
      return CircleType6Loader::loader();
    case 7:
      return CircleType7Loader::loader();
    case 8:
      return CircleType8Loader::loader();
    case 9:
      return CircleType9Loader::loader();
    case 10:
      return CircleType10Loader::loader();
    case 11:
      return CircleType11Loader::loader();
    case 12:
      return CircleType12Loader::loader();
    case 13:
      return CircleType13Loader::loader();
    default:
      return nullptr;
  }
}

}  // namespace

std::string CircleKinds::className(int kind) {
  if (kind < 1 || kind > kCount) return {};
  return "CircleType" + std::to_string(kind);
}

int CircleKinds::kindOfClass(const std::string& name) {
  for (int kind = 1; kind <= kCount; ++kind)
    if (name == className(kind)) return kind;
  return 0;
}

void CircleKinds::registerLoaders(kite::NodeLoaderLibrary* library) {
  if (!library) library = kite::NodeLoaderLibrary::shared();
  for (int kind = 1; kind <= kCount; ++kind)
    if (kite::NodeLoader* loader = loaderOf(kind)) library->registerLoader(className(kind), loader);
}
