/*
 * Keeps the list in order by scanning forward to the insertion point, then either widening the
 * range before it or inserting a new one. mergeFollowing then folds in the later ranges that the
 * result reaches. Insertions and merges shift the positions after them, so an index a caller holds
 * may go stale.
 */
#include "model/timerangeset.h"

#include <algorithm>

namespace listra {

std::size_t TimeRangeSet::addRange(double start, double end, std::size_t fromIndex)
{
    std::size_t k = std::min(fromIndex, _ranges.size());
    while (k < _ranges.size() && _ranges[k].start < start)
        ++k;
    // Strict, so with 0–5 stored, adding 5–8 makes a second range, while adding 4–8 widens the
    // first to 0–8.
    if (k > 0 && _ranges[k - 1].end > start) {
        _ranges[k - 1].end = std::max(_ranges[k - 1].end, end);
        mergeFollowing(k - 1);
        return k - 1;
    }
    _ranges.insert(_ranges.begin() + std::ptrdiff_t(k), TimeRange{start, end});
    mergeFollowing(k);
    return k;
}

bool TimeRangeSet::extendRange(std::size_t index, double time)
{
    if (index >= _ranges.size())
        return false;
    TimeRange &range = _ranges[index];
    if (time <= range.end)
        return false;
    range.end = time;
    // When the new end touches the next range, the two become one, keeping the later end: 0–5
    // extended to 6 beside 6–9 gives 0–9.
    if (index + 1 < _ranges.size() && _ranges[index + 1].start <= time) {
        range.end = std::max(time, _ranges[index + 1].end);
        _ranges.erase(_ranges.begin() + std::ptrdiff_t(index + 1));
    }
    return true;
}

void TimeRangeSet::mergeFollowing(std::size_t index)
{
    // Erase the absorbed _ranges in one step so a wide range folding many others stays linear.
    std::size_t next = index + 1;
    while (next < _ranges.size() && _ranges[index].end >= _ranges[next].start) {
        _ranges[index].end = std::max(_ranges[index].end, _ranges[next].end);
        ++next;
    }
    if (next > index + 1)
        _ranges.erase(_ranges.begin() + std::ptrdiff_t(index + 1), _ranges.begin() + std::ptrdiff_t(next));
}

std::optional<std::size_t> TimeRangeSet::rangeIndexContaining(double time) const
{
    for (std::size_t i = 0; i < _ranges.size(); ++i) {
        if (_ranges[i].start <= time && time <= _ranges[i].end)
            return i;
    }
    return std::nullopt;
}

double TimeRangeSet::coveredTime() const
{
    double sum = 0.0;
    for (const TimeRange &range : _ranges)
        sum += range.end - range.start;
    return sum;
}

} // namespace listra
