// Minimal stand-in: see QFTrigger.h.
#include "QFTrigger.h"

QFTrigger* QFTrigger::create() { return kite::create<QFTrigger>(); }
