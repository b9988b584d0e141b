// Minimal stand-in: see EWGroundStab.h.
#include "EWGroundStab.h"

EWGroundStab* EWGroundStab::create() { return kite::create<EWGroundStab>(); }
