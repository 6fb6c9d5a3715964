#include "playback/heardclock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace listra {

namespace {
constexpr std::size_t offsetsKept = 8;
constexpr double nanosecondsPerSecond = 1e9;
} // namespace

HeardClock::HeardClock(double deviceLatencySeconds)
    : _deviceLatency(std::llround(deviceLatencySeconds * nanosecondsPerSecond)), _lastLatency(_deviceLatency)
{
}

void HeardClock::setDeviceLatencySeconds(double seconds)
{
    const std::lock_guard guard(_mutex);
    _deviceLatency = std::llround(seconds * nanosecondsPerSecond);
}

std::int64_t HeardClock::blockRendered(std::int64_t renderedAt, double seconds)
{
    const std::lock_guard guard(_mutex);
    if (!_lineStarted || _lineEnd < renderedAt) {
        // Nothing handed over is still waiting (the start, or the server ran dry): the line starts
        // again here, and what the figures said of the old one moves with it.
        const std::int64_t moved = _lineStarted ? renderedAt - _lineEnd : 0;
        for (std::int64_t &offset : _offsets)
            offset -= moved;
        if (_offset)
            *_offset -= moved;
        _lineEnd = renderedAt;
        _lineStarted = true;
    }
    std::int64_t heard = renderedAt + _deviceLatency;
    if (_offset)
        heard = std::max(renderedAt, _lineEnd + *_offset);
    _lineEnd += std::llround(seconds * nanosecondsPerSecond);
    _lastLatency = heard - renderedAt;
    return heard;
}

void HeardClock::serverReported(std::int64_t at, std::optional<double> seconds)
{
    const std::lock_guard guard(_mutex);
    if (!seconds || !std::isfinite(*seconds) || !_lineStarted) {
        _offsets.clear();
        _offset.reset();
        return;
    }
    // The frame handed over last is heard at `at + seconds`; the line ends with that frame.
    _offsets.push_back(at + std::llround(*seconds * nanosecondsPerSecond) - _lineEnd);
    if (_offsets.size() > offsetsKept)
        _offsets.pop_front();
    takeOffset();
}

void HeardClock::takeOffset()
{
    std::vector<std::int64_t> sorted(_offsets.begin(), _offsets.end());
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    _offset = *middle;
}

double HeardClock::latencySeconds() const
{
    const std::lock_guard guard(_mutex);
    return double(_lastLatency) / nanosecondsPerSecond;
}

} // namespace listra
