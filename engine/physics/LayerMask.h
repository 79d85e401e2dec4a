#pragma once
// Which of the 32 node layers a query looks at. A node's layer outside 0..31
// is in no mask.
#include <cstdint>

namespace eng {

inline constexpr int kLayerCount = 32;

struct LayerMask {
    uint32_t bits = 0;

    static constexpr LayerMask Of(int layer) {
        return {layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u};
    }
    static constexpr LayerMask Everything() { return {~0u}; }
    static constexpr LayerMask Nothing() { return {0u}; }

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && ((bits >> layer) & 1u) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    constexpr LayerMask operator&(LayerMask o) const { return {bits & o.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace eng
