/*
 * Finds the cue heard at a position and turns the cues into phrases that do not overlap; both need
 * the cues ascending by start.
 */
#include "model/transcript.h"

#include <algorithm>
#include <cmath>

namespace listra {

std::optional<std::size_t> Transcript::cueAt(double seconds) const
{
    const auto after = std::upper_bound(_cues.begin(), _cues.end(), seconds,
                                        [](double t, const TranscriptCue &cue) { return t < cue.start; });
    if (after == _cues.begin())
        return std::nullopt;
    const auto index = std::size_t(after - _cues.begin()) - 1;
    const TranscriptCue &cue = _cues[index];
    // An end at or before the start is ignored: a cue from 5 to 5 is still current at 7 if no
    // later one has begun.
    if (cue.end && seconds >= *cue.end && *cue.end > cue.start)
        return std::nullopt;
    return index;
}

PhraseList Transcript::phrases(double durationSeconds) const
{
    const bool durationKnown = std::isfinite(durationSeconds) && durationSeconds > 0;
    PhraseList phrases;
    phrases.reserve(_cues.size());
    for (std::size_t i = 0; i < _cues.size(); ++i) {
        const TranscriptCue &cue = _cues[i];
        // Later cues start no earlier, so stopping here keeps phrase i matched to cue i.
        if (durationKnown && cue.start >= durationSeconds)
            break;
        // With the duration unknown, a last cue at 8 without an end gives the empty phrase 8 to 8.
        double end = cue.end.value_or(i + 1 < _cues.size() ? _cues[i + 1].start
                                                           : (durationKnown ? durationSeconds : cue.start));
        if (i + 1 < _cues.size())
            end = std::min(end, _cues[i + 1].start);
        if (durationKnown)
            end = std::min(end, durationSeconds);
        phrases.push_back({cue.start, std::max(end, cue.start)});
    }
    return phrases;
}

} // namespace listra
