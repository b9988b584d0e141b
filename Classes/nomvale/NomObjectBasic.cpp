/*
 * Builds the plain enemy from one table of pictures, tint and halo numbers, which the shared base
 * build turns into a dot.
 */
#include "NomObjectBasic.h"

#include "NomWaveLayout.h"

NomObjectBasic* NomObjectBasic::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectBasic>(size, hp);
}

bool NomObjectBasic::init(const kite::Size& size, float hp) {
  // With false the dot scales by size / 32.
  static const Look look = {NomWaveLayout::kKindBasic,   kCubeImage, kBombImage, kHaloFile,
                            kite::Color3B(45, 241, 243), false,      1.3f,       50};
  return NomObject::init(size, hp) && buildKind(look);
}
