#pragma once

#include <optional>

namespace listra {

// How a whole track is read: Parallel decodes a long track as several segments at once, each
// on a thread and a decoder of its own; what comes out is the same as one pass.
enum class ReadingMode { Parallel, Sequential };

// Recordings shorter than this read on one core well under a second; only longer ones are worth
// the memory of a decoder per core (a lesson of a few minutes read in parallel peaks 5 MB
// higher, for a picture that comes some 50 ms sooner).
inline constexpr double parallelReadingFromSeconds = 15 * 60;

[[nodiscard]] inline ReadingMode readingModeForDuration(std::optional<double> seconds)
{
    return seconds && *seconds >= parallelReadingFromSeconds ? ReadingMode::Parallel : ReadingMode::Sequential;
}

} // namespace listra
