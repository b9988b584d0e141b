// SystemHooks: the host's start options that need the system itself:
// --scene makes the launch step run a class of the scene table first, in
// place of the logo scene, --promo-at-start sets QFHelper's show-promotion
// flag during the launch step (as soon as QFHelper exists, before any title
// is built), and --level enters an Emberway level through EWGame::enterLevel
// once the launch step has run. A --scene of a game with a resource root of
// its own reads that root unless --resources was given.
#pragma once

#include "Host.h"
#include "HostOptions.h"

class SystemHooks {
 public:
  // The hooks for options (whose resource root it may change, see above);
  // false (after printing the known names) when --scene names a class the
  // table does not hold.
  static bool make(HostOptions& options, HostHooks& hooks);
};
