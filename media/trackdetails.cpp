/*
 * Turns values read from a file's tags and container into ones playback can use: a gain in
 * decibels into a factor, and raw chapters into an ordered list without overlaps.
 */
#include "media/trackdetails.h"

#include <algorithm>
#include <cmath>

namespace listra::media {

double ReplayGain::scale() const
{
    // A gain of 6 dB is a factor of about 1.995; with a peak of 0.8 that would reach 1.6, so 1 /
    // 0.8 = 1.25 is used.
    double factor = std::pow(10.0, trackGainDb / 20.0);
    if (trackPeak && *trackPeak > 0 && factor * *trackPeak > 1.0)
        factor = 1.0 / *trackPeak;
    return factor;
}

QList<Chapter> chaptersWithin(QList<Chapter> chapters, double durationSeconds, QStringList *problems)
{
    // An unknown length counts as 0, which makes each chapter empty, so none is kept.
    const double end = std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 0.0;
    bool backwards = false;
    bool outside = false;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        Chapter &chapter = chapters[i];
        if (!std::isfinite(chapter.startSeconds))
            chapter.startSeconds = 0;
        if (!std::isfinite(chapter.endSeconds))
            chapter.endSeconds = end;
        if (chapter.endSeconds < chapter.startSeconds) {
            backwards = true;
            chapter.endSeconds = end; // cut back to the next chapter below
        }
        // An end up to 0.05 s past the track is cut without being reported.
        if (chapter.startSeconds < 0 || chapter.endSeconds > end + 0.05 || chapter.startSeconds >= end)
            outside = true;
        // The start goes first, as it is the lower bound for the end.
        chapter.startSeconds = std::clamp(chapter.startSeconds, 0.0, end);
        chapter.endSeconds = std::clamp(chapter.endSeconds, chapter.startSeconds, end);
    }
    // The cut below relies on this order. Of chapters with the same start, only the last can keep
    // any length.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.startSeconds < b.startSeconds; });
    QList<Chapter> kept;
    kept.reserve(chapters.size());
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        Chapter chapter = chapters[i];
        if (i + 1 < chapters.size())
            chapter.endSeconds = std::min(chapter.endSeconds, chapters[i + 1].startSeconds);
        if (chapter.endSeconds > chapter.startSeconds)
            kept.append(std::move(chapter));
    }
    if (problems) {
        if (backwards)
            problems->append(QStringLiteral("a chapter ends before it starts; it is taken to end where the next begins"));
        if (outside)
            problems->append(QStringLiteral("a chapter lies outside the track; it is cut to the track"));
    }
    return kept;
}

} // namespace listra::media
