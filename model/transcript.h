#pragma once

#include "model/phrase.h"

#include <QString>

#include <optional>
#include <vector>

namespace listra {

// One timed piece of a transcript, in seconds from the start of the recording.
struct TranscriptCue {
    double start = 0;
    // None when the file gives no end: the last line of a lyrics file, or a cue whose end
    // could not be read. It then lasts until the next cue begins.
    std::optional<double> end;
    QString text; // its lines joined with "\n"

    friend bool operator==(const TranscriptCue &, const TranscriptCue &) = default;
};

// The first place where a transcript file is not what its format says: the line (from 1) and
// what is wrong there. The cues around it are still read.
struct TranscriptFlaw {
    int line = 0;
    QString reason;
};

// The cues of a transcript beside an audio file (SubRip, WebVTT or lyrics), in the order of
// their starts. Listra reads transcripts and never writes them.
class Transcript final {
public:
    enum class Format { SubRip, WebVtt, Lyrics };

    Transcript() = default;
    Transcript(QString path, Format format, std::vector<TranscriptCue> cues, std::optional<TranscriptFlaw> flaw)
        : _path(std::move(path)), _format(format), _cues(std::move(cues)), _flaw(std::move(flaw))
    {
    }

    [[nodiscard]] const QString &path() const { return _path; }
    [[nodiscard]] Format format() const { return _format; }
    [[nodiscard]] const std::vector<TranscriptCue> &cues() const { return _cues; }
    [[nodiscard]] bool isEmpty() const { return _cues.empty(); }
    [[nodiscard]] const std::optional<TranscriptFlaw> &flaw() const { return _flaw; }

    // The index of the cue being heard at the position: the last one begun at or before it,
    // unless that one has ended (a silence between cues). None before the first cue.
    [[nodiscard]] std::optional<std::size_t> cueAt(double seconds) const;

    // The cues as the phrases the transport steps through: each from its start to its end, cut
    // where the next one begins, and to the end of the file when none follows and the cue has
    // no end of its own. Cues that begin at or after the end of the file are left out.
    [[nodiscard]] PhraseList phrases(double durationSeconds) const;

private:
    QString _path;
    Format _format = Format::SubRip;
    std::vector<TranscriptCue> _cues;
    std::optional<TranscriptFlaw> _flaw;
};

} // namespace listra
