#include "model/timerangeset.h"

#include <algorithm>

namespace listra {

std::size_t TimeRangeSet::addRange(double start, double end, std::size_t fromIndex)
{
    std::size_t k = std::min(fromIndex, ranges.size());
    while (k < ranges.size() && ranges[k].start < start)
        ++k;
    if (k > 0 && ranges[k - 1].end > start) {
        ranges[k - 1].end = std::max(ranges[k - 1].end, end);
        mergeFollowing(k - 1);
        return k - 1;
    }
    ranges.insert(ranges.begin() + std::ptrdiff_t(k), TimeRange{start, end});
    mergeFollowing(k);
    return k;
}

bool TimeRangeSet::extendRange(std::size_t index, double time)
{
    if (index >= ranges.size())
        return false;
    TimeRange &range = ranges[index];
    if (time <= range.end)
        return false;
    range.end = time;
    if (index + 1 < ranges.size() && ranges[index + 1].start <= time) {
        range.end = std::max(time, ranges[index + 1].end);
        ranges.erase(ranges.begin() + std::ptrdiff_t(index + 1));
    }
    return true;
}

void TimeRangeSet::mergeFollowing(std::size_t index)
{
    // Erase the absorbed ranges in one step so a wide range folding many others stays linear.
    std::size_t next = index + 1;
    while (next < ranges.size() && ranges[index].end >= ranges[next].start) {
        ranges[index].end = std::max(ranges[index].end, ranges[next].end);
        ++next;
    }
    if (next > index + 1)
        ranges.erase(ranges.begin() + std::ptrdiff_t(index + 1), ranges.begin() + std::ptrdiff_t(next));
}

std::optional<std::size_t> TimeRangeSet::rangeIndexContaining(double time) const
{
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].start <= time && time <= ranges[i].end)
            return i;
    }
    return std::nullopt;
}

double TimeRangeSet::coveredTime() const
{
    double sum = 0.0;
    for (const TimeRange &range : ranges)
        sum += range.end - range.start;
    return sum;
}

} // namespace listra
