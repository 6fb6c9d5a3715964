/*
 * Turns a list of window levels in decibels into phrases with start and end times. phrases() takes
 * its thresholds from levels(), marks each window quiet or not, and cuts the recording at the
 * quiet runs long enough to be pauses. It works in window indices, with spans that exclude their
 * end, and converts to seconds only in the last step.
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
    // The index rounds down: 0.90 of 6 values gives 4.5, so index 4. An empty list would make
    // size() - 1 wrap around, so levels() returns before calling this.
    const auto index = std::size_t(std::clamp(fraction, 0.0, 1.0) * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}

struct WindowSpan {
    std::size_t start;
    std::size_t end;
};

} // namespace

PauseRule::Levels PauseRule::levels(const std::vector<float> &decibels) const
{
    Levels found;
    if (decibels.empty()) {
        found.quiet = found.loud = found.threshold = found.edge = LevelEnvelope::floorDecibels;
        return found;
    }
    found.quiet = percentile(decibels, quietPercentile);
    found.loud = percentile(decibels, loudPercentile);
    // With quiet at -60 and loud at -20, the candidates are -48 and the midpoint -40; the lower
    // one, -48, stands because it is above -65.
    found.threshold = std::max(std::min(found.quiet + decibelsAboveQuiet, (found.quiet + found.loud) / 2.0f),
                               found.loud - thresholdBelowLoud);
    found.edge = std::min(found.threshold, std::max(found.quiet + edgeAboveQuiet, found.loud - edgeBelowLoud));
    return found;
}

PhraseList PauseRule::phrases(const std::vector<float> &decibels, double windowSeconds, double totalSeconds) const
{
    PhraseList found;
    if (decibels.empty() || windowSeconds <= 0)
        return found;
    const Levels level = levels(decibels);
    const std::size_t n = decibels.size();
    std::vector<bool> quiet(n);
    // The floor test matters when every window is at the floor: the threshold then equals the
    // floor, and nothing lies below it.
    for (std::size_t i = 0; i < n; ++i)
        quiet[i] = decibels[i] < level.threshold || decibels[i] <= LevelEnvelope::floorDecibels;
    // Sound that never comes near the loud level counts as quiet.
    for (std::size_t i = 0; i < n;) {
        if (quiet[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        float peak = decibels[i];
        while (end < n && !quiet[end])
            peak = std::max(peak, decibels[end++]);
        // This has to come before pauses are measured, so that a faint burst joins the quiet runs
        // on both sides into one.
        if (peak < level.loud - phraseReachBelowLoud)
            std::fill(quiet.begin() + std::ptrdiff_t(i), quiet.begin() + std::ptrdiff_t(end), true);
        i = end;
    }

    // A hair under the exact count, so that 50 windows of 5 ms make a pause of 250 ms.
    auto windowsOf = [&](double seconds) {
        return std::size_t(std::max(1.0, std::ceil(seconds / windowSeconds - 1e-6)));
    };
    const std::size_t pauseWindows = windowsOf(minimumPauseSeconds);
    const std::size_t phraseWindows = windowsOf(minimumPhraseSeconds);
    std::vector<WindowSpan> spans;
    std::size_t phraseStart = 0; // first window after the last pause
    for (std::size_t i = 0; i < n;) {
        if (!quiet[i]) {
            ++i;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < n && quiet[runEnd])
            ++runEnd;
        if (runEnd - i >= pauseWindows) {
            // A sound that is too short adds no span, yet phraseStart still moves past the pause.
            // With 5 ms windows a phrase needs 20, so a sound from 100 to 115 is dropped.
            if (i >= phraseStart + phraseWindows)
                spans.push_back({phraseStart, i});
            phraseStart = runEnd;
        }
        i = runEnd;
    }
    if (n >= phraseStart + phraseWindows)
        spans.push_back({phraseStart, n});

    // The edges reach out into the pauses.
    const std::size_t edgeWindows = std::size_t(std::max(0.0, std::floor(edgeSeconds / windowSeconds + 1e-6)));
    auto audible = [&](std::size_t i) { return decibels[i] >= level.edge && decibels[i] > LevelEnvelope::floorDecibels; };
    std::size_t previousEnd = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        WindowSpan &span = spans[k];
        // previousEnd is already extended, so the earlier phrase has first claim on the gap. With
        // 5 ms windows and a gap from 100 to 150, it may reach 130, and the next phrase can then
        // go back no further than 130.
        const std::size_t earliest = span.start - std::min(span.start - previousEnd, edgeWindows);
        while (span.start > earliest && audible(span.start - 1))
            --span.start;
        const std::size_t nextStart = k + 1 < spans.size() ? spans[k + 1].start : n;
        const std::size_t latest = span.end + std::min(nextStart - span.end, edgeWindows);
        while (span.end < latest && audible(span.end))
            ++span.end;
        previousEnd = span.end;
    }

    auto timeOf = [&](std::size_t window) { return std::min(double(window) * windowSeconds, totalSeconds); };
    for (const WindowSpan &span : spans)
        found.push_back({timeOf(span.start), span.end == n ? totalSeconds : timeOf(span.end)});
    return found;
}

} // namespace listra
