#pragma once

#include "media/trackdetails.h"
#include "model/phrase.h"

#include <QList>

#include <cstddef>
#include <optional>

namespace listra {

// Where the transport's commands go among an entry's marks: its zeros and the phrases of its
// file. Positions and results in seconds.

// A command given this soon after passing a mark goes to the mark before it, so that pressing
// it again steps back mark by mark.
inline constexpr double markGraceSeconds = 0.3;

// The last zero at or before the time (zeros ascending); 0 when there is none.
[[nodiscard]] double zeroAtOrBefore(const QList<double> &zeros, double seconds);

// Phrase Start: the start of the phrase being heard, or of the one before it when the position
// is less than markGraceSeconds past its start; 0 before the first phrase.
[[nodiscard]] double phraseStartBefore(const PhraseList &phrases, double seconds);
// Next Phrase: the start of the first phrase after the position; none after the last one.
[[nodiscard]] std::optional<double> nextPhraseStart(const PhraseList &phrases, double seconds);
// The phrase being heard at the position, or in a pause the one about to be; none after the
// last phrase's end.
[[nodiscard]] std::optional<std::size_t> phraseIndexAt(const PhraseList &phrases, double seconds);

// Previous Chapter goes to the start of the chapter being heard, or to the one before when the
// position is less than this past its start: a chapter just begun is one the user has only
// stepped into.
inline constexpr double chapterGraceSeconds = 3.0;

// Chapters in time order, as media::chaptersWithin gives them.
// The start of the chapter being heard, or of the one before it within chapterGraceSeconds of
// its start; 0 before the first chapter.
[[nodiscard]] double chapterStartBefore(const QList<media::Chapter> &chapters, double seconds);
// The start of the first chapter after the position; none after the last one's start.
[[nodiscard]] std::optional<double> nextChapterStart(const QList<media::Chapter> &chapters, double seconds);
// The index of the chapter being heard: the last one that starts at or before the position and
// has not ended; -1 before the first, after the last or in a gap between two.
[[nodiscard]] qsizetype chapterAt(const QList<media::Chapter> &chapters, double seconds);

// The stretch the loop repeats from a position: from the last zero at or before it to the next
// zero after it; with no zero ahead, to the end of the phrase being heard (or the one about to
// be, in a pause); with no phrases known or none ahead, to the end of the file.
struct LoopSpan {
    double start = 0;
    double end = 0;

    [[nodiscard]] bool holds(double seconds) const { return seconds >= start && seconds <= end; }
    friend bool operator==(const LoopSpan &, const LoopSpan &) = default;
};
[[nodiscard]] LoopSpan loopSpanAround(const QList<double> &zeros, const PhraseList *phrases, double seconds,
                                      double durationSeconds);

} // namespace listra
