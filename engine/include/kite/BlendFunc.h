// BlendFunc: how a drawn colour combines with what the target holds, as the
// pair of GL blend factors for the colour channels (the GL_* numbers, so GL
// constants can be passed as they are). The alpha channel always composites
// "over" (one, one minus source alpha), or replaces when the colour's
// destination factor is zero, so render targets keep a usable coverage.
// It does not set blend equations (always add).
#pragma once

#include <cstdint>

namespace kite {

struct BlendFunc {
  uint32_t src = 0x0302;  // GL_SRC_ALPHA
  uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA

  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

  static constexpr uint32_t kZero = 0, kOne = 1, kSrcColor = 0x0300, kOneMinusSrcColor = 0x0301,
                            kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kDstAlpha = 0x0304,
                            kOneMinusDstAlpha = 0x0305, kDstColor = 0x0306,
                            kOneMinusDstColor = 0x0307;
};

// Straight (non-premultiplied) alpha: the default of every node; images are
// decoded straight.
constexpr BlendFunc kBlendAlpha{BlendFunc::kSrcAlpha, BlendFunc::kOneMinusSrcAlpha};
// Premultiplied colours, such as a render texture's own content.
constexpr BlendFunc kBlendPremultiplied{BlendFunc::kOne, BlendFunc::kOneMinusSrcAlpha};
constexpr BlendFunc kBlendAdditive{BlendFunc::kSrcAlpha, BlendFunc::kOne};
// Replaces the target's pixels.
constexpr BlendFunc kBlendDisable{BlendFunc::kOne, BlendFunc::kZero};

}  // namespace kite
