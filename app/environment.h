#pragma once

#include <QString>

namespace listra {

// Facts about the running program that do not change while it runs.
class Environment final {
public:
    // The version of the build, e.g. "0.1.0".
    [[nodiscard]] static QString version();
};

} // namespace listra
