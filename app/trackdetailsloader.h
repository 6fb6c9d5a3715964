#pragma once

#include "media/trackdetails.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace listra {

// What the window shows of the file loaded in the player besides its sound: its tags, its
// chapters put right against its length, its ReplayGain and the file of its cover picture.
inline constexpr int coverThumbnailSide = 128;

struct LoadedTrack {
    QString audioPath;
    media::TrackDetails details;
    std::optional<QString> coverPath;
    // The cover at the size the window shows it (at most coverThumbnailSide on each side, for
    // screens of twice the density); null without one.
    QImage cover;
    // What was damaged and passed over, each naming the file, for the activity log.
    QStringList problems;
};

// Reads the details of the loaded file in the background, as soon as it is loaded: a damaged
// tag, ten thousand chapters or a cover to be written into the cache never hold up the window.
// Loading another file drops what was under way. Main thread only; the result arrives there.
class TrackDetailsLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackDetailsLoader)
public:
    explicit TrackDetailsLoader(QObject *parent = nullptr);
    // Waits for the reading under way, which reads only the container's header.
    ~TrackDetailsLoader() override;

    // Starts reading the file (empty: none is loaded) of that length in seconds.
    void load(const QString &audioPath, double durationSeconds);
    // Null while it is being read, when nothing is loaded and when the file could not be read.
    [[nodiscard]] const std::shared_ptr<const LoadedTrack> &track() const { return _track; }

signals:
    // The reading for the audio file ended; track() holds what it gave.
    void loaded(const QString &audioPath);

private:
    std::shared_ptr<const LoadedTrack> _track;
    quint64 _generation = 0;
    QThreadPool _pool;
};

} // namespace listra
