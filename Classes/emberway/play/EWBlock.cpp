// Minimal stand-in: see EWBlock.h.
#include "EWBlock.h"

EWBlock* EWBlock::create() { return kite::create<EWBlock>(); }
