#pragma once

namespace listra {

// The computer's own output level, which the main volume drives.
class SystemVolume {
public:
    virtual ~SystemVolume() = default;

    // 0 to 1; 0 mutes.
    virtual void setLevel(float level) = 0;
};

} // namespace listra
