#pragma once

namespace listra {

// Keeps desktop notifications from interrupting a listening.
class DoNotDisturb {
public:
    virtual ~DoNotDisturb() = default;

    virtual void turnOn() = 0;
};

} // namespace listra
