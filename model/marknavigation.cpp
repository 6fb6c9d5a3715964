/*
 * Turns a playback position into a jump target, an index or a loop span by searching lists of
 * marks, and keeps no state. The lists must ascend in time, because the scans stop at the first
 * match and the chapter lookups use binary search.
 */
#include "model/marknavigation.h"

#include <algorithm>

namespace listra {

double zeroAtOrBefore(const QList<double> &zeros, double seconds)
{
    double target = 0.0;
    for (double zero : zeros) {
        // A zero exactly at the position still counts.
        if (zero > seconds)
            break;
        target = zero;
    }
    return target;
}

double phraseStartBefore(const PhraseList &phrases, double seconds)
{
    // With phrases starting at 5 and 10, position 10.2 gives 9.9 here and goes to 5, while 10.5
    // gives 10.2 and goes to 10.
    const double latest = seconds - markGraceSeconds;
    double target = 0.0;
    for (const Phrase &phrase : phrases) {
        if (phrase.start > latest)
            break;
        target = phrase.start;
    }
    return target;
}

std::optional<double> nextPhraseStart(const PhraseList &phrases, double seconds)
{
    const auto next = std::find_if(phrases.begin(), phrases.end(),
                                   [seconds](const Phrase &phrase) { return phrase.start > seconds; });
    if (next == phrases.end())
        return std::nullopt;
    return next->start;
}

std::optional<std::size_t> phraseIndexAt(const PhraseList &phrases, double seconds)
{
    // Comparing ends rather than starts makes a pause belong to the phrase after it; a position
    // exactly at an end is already past that phrase.
    const auto current = std::find_if(phrases.begin(), phrases.end(),
                                      [seconds](const Phrase &phrase) { return phrase.end > seconds; });
    if (current == phrases.end())
        return std::nullopt;
    return std::size_t(current - phrases.begin());
}

double chapterStartBefore(const QList<media::Chapter> &chapters, double seconds)
{
    const double latest = seconds - chapterGraceSeconds;
    double target = 0.0;
    for (const media::Chapter &chapter : chapters) {
        if (chapter.startSeconds > latest)
            break;
        target = chapter.startSeconds;
    }
    return target;
}

std::optional<double> nextChapterStart(const QList<media::Chapter> &chapters, double seconds)
{
    // Finds a start strictly later than the position, so repeating the command from a chapter's
    // start moves on.
    const auto next = std::upper_bound(chapters.begin(), chapters.end(), seconds,
                                       [](double t, const media::Chapter &chapter) { return t < chapter.startSeconds; });
    if (next == chapters.end())
        return std::nullopt;
    return next->startSeconds;
}

qsizetype chapterAt(const QList<media::Chapter> &chapters, double seconds)
{
    const auto after = std::upper_bound(chapters.begin(), chapters.end(), seconds,
                                        [](double t, const media::Chapter &chapter) { return t < chapter.startSeconds; });
    if (after == chapters.begin())
        return -1;
    const auto current = std::prev(after);
    // The end is exclusive, and a gap after this chapter gives -1.
    return seconds < current->endSeconds ? current - chapters.begin() : -1;
}

LoopSpan loopSpanAround(const QList<double> &zeros, const PhraseList *phrases, double seconds, double durationSeconds)
{
    // With zeros at 2 and 8, position 5 loops from 2 to 8. Position 9 starts at 8 and, with no
    // zero ahead, ends with the current phrase.
    LoopSpan span{zeroAtOrBefore(zeros, seconds), durationSeconds};
    const auto nextZero = std::find_if(zeros.begin(), zeros.end(), [seconds](double zero) { return zero > seconds; });
    if (nextZero != zeros.end()) {
        span.end = *nextZero;
    } else if (phrases) {
        if (const std::optional<std::size_t> current = phraseIndexAt(*phrases, seconds))
            span.end = (*phrases)[*current].end;
    }
    // A zero or phrase end may lie beyond the given duration.
    span.end = std::min(span.end, durationSeconds);
    return span;
}

} // namespace listra
