#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace listra::media {

// The tags of a file that Listra shows; each empty when the file has none.
struct TrackTags {
    QString title;
    QString artist;
    QString album;
    QString track;
    QString date;
    QString genre;
    QString comment;

    [[nodiscard]] bool isEmpty() const
    {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && track.isEmpty() && date.isEmpty()
            && genre.isEmpty() && comment.isEmpty();
    }
    bool operator==(const TrackTags &) const = default;
};

struct Chapter {
    double startSeconds = 0;
    double endSeconds = 0;
    QString title;

    bool operator==(const Chapter &) const = default;
};

// The level a file's ReplayGain tags ask for.
struct ReplayGain {
    double trackGainDb = 0;
    // The loudest sample of the track, 1.0 at full scale; absent when not tagged.
    std::optional<double> trackPeak;

    // The factor to play the track at: the gain, held where the loudest sample stays below
    // full scale.
    [[nodiscard]] double scale() const;
    bool operator==(const ReplayGain &) const = default;
};

// What a file's container says about it, read without decoding its audio.
struct TrackDetails {
    QString codec; // FFmpeg's short name: "mp3", "aac", "opus"
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0; // bits per second; 0 when the file does not say
    TrackTags tags;
    // In time order, none overlapping the next, each within the file as the container gives it.
    QList<Chapter> chapters;
    bool hasCover = false;
    std::optional<ReplayGain> replayGain;
    // What was damaged and passed over, one sentence each ("chapter 3 ends before it starts").
    QStringList problems;
};

// An embedded picture.
struct CoverPicture {
    QByteArray data;
    QString mimeType;  // "image/jpeg", "image/png", …
    QString extension; // "jpg", "png", …
};

// Fails when the file is not audio, as AudioDecoder::open does.
Result<TrackDetails> readTrackDetails(const QString &localPath);

// The file's embedded picture (its front cover where it has several kinds); none when it has
// none, or only one larger than maxBytes (said in `problem`).
struct CoverReading {
    std::optional<CoverPicture> picture;
    QString problem;
};
Result<CoverReading> readCoverPicture(const QString &localPath, qsizetype maxBytes);

// Chapters as a container gives them, put right against the track's length: sorted by start,
// clamped to [0, durationSeconds], one that ends before it starts (or runs into the next) made to
// end where the next begins, empty ones dropped. What was mended is added to problems, once for
// each kind of damage.
[[nodiscard]] QList<Chapter> chaptersWithin(QList<Chapter> chapters, double durationSeconds, QStringList *problems);

} // namespace listra::media
