// Minimal stand-in: see EWFallingBoom.h.
#include "EWFallingBoom.h"

EWFallingBoom* EWFallingBoom::create() { return kite::create<EWFallingBoom>(); }
