#pragma once

namespace listra {

// The play rates the engine sounds at, pitch kept: half to double speed.
struct PlayRateLimits {
    static constexpr float minimum = 0.5f;
    static constexpr float maximum = 2.0f;
};

} // namespace listra
