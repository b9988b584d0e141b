// Minimal stand-in: see EWHero.h.
#include "EWHero.h"

EWHero* EWHero::create() { return kite::create<EWHero>(); }
