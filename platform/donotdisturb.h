#pragma once

namespace listra {

// Keeps desktop notifications from interrupting a listening.
class DoNotDisturb {
public:
    virtual ~DoNotDisturb() = default;

    virtual void turnOn() = 0;
    // Gives back what turnOn took: the user's own setting, as it was before.
    virtual void turnOff() = 0;
};

} // namespace listra
