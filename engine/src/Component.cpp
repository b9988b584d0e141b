/*
 * Builds a plain Component through the kite::create template.
 */
#include "kite/Component.h"

namespace kite {

Component* Component::create() { return kite::create<Component>(); }

}  // namespace kite
