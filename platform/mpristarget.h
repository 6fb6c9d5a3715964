#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace listra {

// What the desktop's media controls see of the player at one moment.
struct MprisState {
    // "Playing", "Paused" or "Stopped".
    QString playbackStatus = QStringLiteral("Stopped");
    // An object path naming the current entry; empty when there is none.
    QString trackId;
    QString title;
    // From the file's tags; empty (none) when it has none.
    QString artist;
    QString album;
    std::optional<int> trackNumber;
    // A picture of the track: a local file the desktop can read.
    QUrl artUrl;
    QUrl url;
    std::optional<double> lengthSeconds;
    double rate = 1.0;
    double minimumRate = 1.0;
    double maximumRate = 1.0;
    double volume = 0.5;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;

    bool operator==(const MprisState &) const = default;
};

// What the desktop's media controls (media keys, the sound applet, playerctl) ask of the player.
// Every call is made on the window's thread.
class MprisTarget {
public:
    virtual ~MprisTarget() = default;

    [[nodiscard]] virtual MprisState state() const = 0;
    // The MIME types of the files the player opens.
    [[nodiscard]] virtual QStringList supportedMimeTypes() const = 0;
    [[nodiscard]] virtual double positionSeconds() const = 0;

    virtual void raise() = 0;
    virtual void quit() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void seekBy(double seconds) = 0;
    // Only for the track that is current; anything else is ignored.
    virtual void setPosition(const QString &trackId, double seconds) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    // A file:// URI given to the player: added to the session like a file from the file manager.
    virtual void openUri(const QUrl &uri) = 0;
};

} // namespace listra
