#pragma once

#include "model/timerange.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace listra {

// The stretches of one listening, ascending by start and merged with the exact limits below.
// Shared by reference (an entry and the saved state may hold the same set): use TimeRangeSetPtr.
//
// After addRange the added or widened range does not overlap the range before it (strict test)
// and has absorbed every following range that starts at or before its end (non-strict test);
// extendRange absorbs at most the one range that follows. A set read from a file is taken as
// stored: neither sorted nor merged.
class TimeRangeSet final {
public:
    TimeRangeSet() = default;
    // A set as stored, taken as it is.
    explicit TimeRangeSet(std::vector<TimeRange> ranges) : _ranges(std::move(ranges)) {}

    [[nodiscard]] const std::vector<TimeRange> &ranges() const { return _ranges; }
    void clear() { _ranges.clear(); }

    // Adds the stretch and answers the index of the range now holding it. The search for the
    // insertion point starts at fromIndex (0, or an index an earlier call returned when ranges
    // are added in ascending order); 0 <= fromIndex <= ranges.size().
    std::size_t addRange(double start, double end, std::size_t fromIndex = 0);
    // Lengthens the range at index to end at time; false when nothing changed.
    bool extendRange(std::size_t index, double time);
    [[nodiscard]] std::optional<std::size_t> rangeIndexContaining(double time) const;
    // Sum of the lengths in list order; overlaps count twice.
    [[nodiscard]] double coveredTime() const;
    void mergeFollowing(std::size_t index);

    friend bool operator==(const TimeRangeSet &, const TimeRangeSet &) = default;

private:
    std::vector<TimeRange> _ranges;
};

using TimeRangeSetPtr = std::shared_ptr<TimeRangeSet>;

} // namespace listra
