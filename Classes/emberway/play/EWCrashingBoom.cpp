// Minimal stand-in: see EWCrashingBoom.h.
#include "EWCrashingBoom.h"

EWCrashingBoom* EWCrashingBoom::create() { return kite::create<EWCrashingBoom>(); }
