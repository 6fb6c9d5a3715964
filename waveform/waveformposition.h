#pragma once

#include <optional>

namespace listra {

// Where the waveform's axis lies; the raw values are stored and compared as integers.
enum class WaveformPosition : int { top = -1, middle = 0, bottom = 1 };

// The position with this raw value, or none for any other value.
[[nodiscard]] constexpr std::optional<WaveformPosition> waveformPositionFromRawValue(int rawValue)
{
    if (rawValue < -1 || rawValue > 1)
        return std::nullopt;
    return WaveformPosition(rawValue);
}

} // namespace listra
