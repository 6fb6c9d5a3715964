/*
 * Cuts a level envelope into phrases by looking for long runs of quiet windows. threshold()
 * derives the limit from two percentiles of the levels, and phrases() walks the windows once,
 * closing a phrase at each run long enough to be a pause. Nothing is kept between calls.
 */
#include "waveform/pauserule.h"

#include "waveform/levelenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace listra {

namespace {

float percentile(std::vector<float> values, double fraction)
{
    const auto index = std::size_t(std::clamp(fraction, 0.0, 1.0) * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}

} // namespace

float PauseRule::threshold(const std::vector<float> &decibels) const
{
    if (decibels.empty())
        return LevelEnvelope::floorDecibels;
    const float quiet = percentile(decibels, quietPercentile);
    const float loud = percentile(decibels, loudPercentile);
    // Levels of -60 and -20 give min(-48, -40) = -48. A steady tone at -20 gives -20 itself, and
    // as no window lies strictly below that, it has no pauses.
    return std::min(quiet + decibelsAboveQuiet, (quiet + loud) / 2.0f);
}

PhraseList PauseRule::phrases(const std::vector<float> &decibels, double windowSeconds, double totalSeconds) const
{
    PhraseList found;
    if (decibels.empty() || windowSeconds <= 0)
        return found;
    const float below = threshold(decibels);
    // The second test is for a recording of pure silence: its threshold is the floor, which no
    // window can be below.
    auto quiet = [&](std::size_t i) { return decibels[i] < below || decibels[i] <= LevelEnvelope::floorDecibels; };
    // A hair under the exact count, so that 25 windows of 10 ms make a pause of 250 ms.
    auto windowsOf = [&](double seconds) {
        return std::size_t(std::max(1.0, std::ceil(seconds / windowSeconds - 1e-6)));
    };
    const std::size_t pauseWindows = windowsOf(minimumPauseSeconds);
    const std::size_t phraseWindows = windowsOf(minimumPhraseSeconds);
    auto timeOf = [&](std::size_t window) { return std::min(double(window) * windowSeconds, totalSeconds); };

    const std::size_t n = decibels.size();
    std::size_t phraseStart = 0; // first window after the last pause
    std::size_t i = 0;
    while (i < n) {
        if (!quiet(i)) {
            ++i;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < n && quiet(runEnd))
            ++runEnd;
        if (runEnd - i >= pauseWindows) {
            if (i >= phraseStart + phraseWindows)
                found.push_back({timeOf(phraseStart), timeOf(i)});
            // Moves on even when the sound before was too short to be stored, which is how a click
            // is swallowed by the pauses around it.
            phraseStart = runEnd;
        }
        // A quiet run shorter than a pause leaves phraseStart alone and so stays inside the
        // phrase.
        i = runEnd;
    }
    if (n >= phraseStart + phraseWindows)
        found.push_back({timeOf(phraseStart), totalSeconds});
    return found;
}

} // namespace listra
