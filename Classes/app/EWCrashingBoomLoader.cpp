/*
 * Supplies the loader registered as "EWCrashingBoom", which answers each createNode call with the
 * result of EWCrashingBoom::create().
 */
#include "EWCrashingBoomLoader.h"

#include "EWCrashingBoom.h"

EWCrashingBoomLoader* EWCrashingBoomLoader::loader() {
  return kite::create<EWCrashingBoomLoader>();
}

kite::Node* EWCrashingBoomLoader::createNode(kite::Node* /*parent*/,
                                             kite::SceneReader* /*reader*/) {
  return EWCrashingBoom::create();
}
