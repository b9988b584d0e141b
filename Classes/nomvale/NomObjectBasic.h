// NomObjectBasic: enemy kind 1, the plain cyan dot.
#pragma once

#include "NomObject.h"

class NomObjectBasic : public NomObject {
 public:
  static constexpr const char* kCubeImage = "nomva_dot_01.png";
  static constexpr const char* kBombImage = "nomva_dot_bomb_01.png";
  // The ninja, spliter and liner kinds name this same halo file, so a change to its picture shows
  // on them too.
  static constexpr const char* kHaloFile = "nomva_dot_01_halo";

  static NomObjectBasic* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;
};
