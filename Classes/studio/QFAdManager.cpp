// Minimal stand-in for the cross-promotion feed: see QFAdManager.h.
#include "QFAdManager.h"

#include "kite/Log.h"

namespace {
QFAdManager* gInstance = nullptr;
}

QFAdManager* QFAdManager::getInstance() {
  if (!gInstance) {
    gInstance = new QFAdManager();
    gInstance->init();
  }
  return gInstance;
}

bool QFAdManager::init() { return kite::Node::init(); }

void QFAdManager::fetchAdsInfo() {
  kite::log("QFAdManager: games document not fetched in this build");
}
