#pragma once

namespace listra {

// A heard stretch of a file, in seconds from its beginning. A single point (start == end) is how
// a stretch begins before the first tick extends it.
struct TimeRange {
    double start = 0;
    double end = 0;

    friend bool operator==(const TimeRange &, const TimeRange &) = default;
};

} // namespace listra
