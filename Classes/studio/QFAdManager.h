// Minimal stand-in: the process-wide cross-promotion feed as far as the
// launch step needs it. fetchAdsInfo only logs; the games document, its
// storage and the promotional images are not fetched yet.
#pragma once

#include "kite/Node.h"

class QFAdManager : public kite::Node {
 public:
  // Allocated on the first call, never released; never joins a scene.
  static QFAdManager* getInstance();
  bool init() override;

  // Would request the games document; logs and does nothing.
  void fetchAdsInfo();

 protected:
  QFAdManager() = default;
};
