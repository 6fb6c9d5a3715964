#pragma once

#include <optional>

namespace listra {

// How a whole track is read: Parallel decodes a long track as several segments at once, each
// on a thread and a decoder of its own; what comes out is the same as one pass.
enum class ReadingMode { Parallel, Sequential };

// A lesson of a minute or more is read in parallel too, so that its picture appears at once after
// a selection; a shorter one reads on one core in a few tens of milliseconds. (A segment lasts
// at least 20 s, so a short file opens only a few decoders.)
inline constexpr double parallelReadingFromSeconds = 60;

[[nodiscard]] inline ReadingMode readingModeForDuration(std::optional<double> seconds)
{
    return seconds && *seconds >= parallelReadingFromSeconds ? ReadingMode::Parallel : ReadingMode::Sequential;
}

} // namespace listra
