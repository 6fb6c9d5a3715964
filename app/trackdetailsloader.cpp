/*
 * Reads the tags, chapters and cover of a file on a pool thread and hands the finished record back
 * to the object's own thread through a queued call. The worker fills a record of its own; members
 * change only in load() and in that queued call, so they need no lock. The generation number that
 * travels with each task tells a current result from an outdated one.
 */
#include "app/trackdetailsloader.h"

#include "model/coverart.h"

#include <QImageReader>

namespace listra {

namespace {

// Decoded at the size shown: a large JPEG is scaled while it is read.
QImage thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    QSize size = reader.size();
    // Smaller pictures are not enlarged, and one whose size is unknown beforehand is decoded in
    // full. 3000 × 1500 becomes 128 × 64.
    if (size.isValid() && (size.width() > coverThumbnailSide || size.height() > coverThumbnailSide)) {
        size.scale(coverThumbnailSide, coverThumbnailSide, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    return reader.read();
}

} // namespace

TrackDetailsLoader::TrackDetailsLoader(QObject *parent) : QObject(parent)
{
    _pool.setMaxThreadCount(1);
}

TrackDetailsLoader::~TrackDetailsLoader()
{
    // Drops waiting tasks first, so that at most the running one, which still uses this object, is
    // waited for.
    _pool.clear();
    _pool.waitForDone();
}

void TrackDetailsLoader::load(const QString &audioPath, double durationSeconds)
{
    // Counted for an empty path too, so that a reading under way cannot bring back the previous
    // track.
    const quint64 generation = ++_generation;
    _track.reset();
    _pool.clear();
    if (audioPath.isEmpty())
        return;
    _pool.start([this, audioPath, durationSeconds, generation] {
        std::shared_ptr<LoadedTrack> track;
        Result<media::TrackDetails> read = media::readTrackDetails(audioPath);
        if (read) {
            track = std::make_shared<LoadedTrack>();
            track->audioPath = audioPath;
            track->details = std::move(read).value();
            media::TrackDetails &details = track->details;
            // Runs before the loop below, as it is handed the problem list which that loop copies.
            details.chapters = media::chaptersWithin(std::move(details.chapters), durationSeconds, &details.problems);
            for (const QString &problem : std::as_const(details.problems))
                track->problems.append(QStringLiteral("%1: %2").arg(audioPath, problem));
            CoverArt cover = coverArtFor(audioPath, details.hasCover);
            track->coverPath = std::move(cover.path);
            if (!cover.problem.isEmpty())
                track->problems.append(cover.problem);
            if (track->coverPath) {
                track->cover = thumbnailOf(*track->coverPath);
                if (track->cover.isNull())
                    track->problems.append(QStringLiteral("%1: its cover picture %2 cannot be read").arg(audioPath, *track->coverPath));
            }
        }
        // Posted to this object, which waits for this task when it goes; ignored if another
        // file came first.
        QMetaObject::invokeMethod(
            this, [this, audioPath, generation, track = std::shared_ptr<const LoadedTrack>(std::move(track))] {
                if (generation != _generation)
                    return;
                // Set before the signal, so that slots find the new track; null if the reading
                // failed.
                _track = track;
                emit loaded(audioPath);
            }, Qt::QueuedConnection);
    });
}

} // namespace listra
