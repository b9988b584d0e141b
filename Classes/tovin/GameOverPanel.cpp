#include "GameOverPanel.h"

kite::Node* GameOverPanel::show(kite::Layer* /*layer*/, const Options& /*options*/) {
  return nullptr;
}
