#pragma once

#include "playback/playermanager.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusError;
class QDBusMessage;

namespace listra {

// The player back end that leaves the sound to the player service on the D-Bus session bus.
// The bookkeeping (desired time, suspension around position writes, played ranges in the entry,
// delegate calls) is PlayerManager's; this back end sends the service the matching requests.
//
// Requests go out asynchronously. Their replies are handled on the main thread, through
// watchers owned by this object, so none arrives after it is gone. The position therefore lags
// the service: a read answers the value stored by the last reply and asks for a fresh one. A
// reply is taken as the position only while nothing has moved the position or restarted the
// sound since it was asked for; an older one would undo the newer position. The answer to a stop
// still ends the stretch that was heard up to it, however late it comes.
//
// Failures to reach the service print "Received error: " and the error on standard output and
// change nothing else. Without a service at creation every service step is skipped and the
// position is the stored number alone.
class PlayerManagerXPC final : public QObject, public PlayerManager {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlayerManagerXPC)

public:
    static constexpr auto defaultServiceName = "org.listra.Listra_PlayerXPC";
    static constexpr int normalRpm = 45;

    explicit PlayerManagerXPC(QObject *parent = nullptr);
    // Talks to the service under serviceName on the given bus connection.
    PlayerManagerXPC(const QString &serviceName, const QDBusConnection &connection,
                     QObject *parent = nullptr);
    ~PlayerManagerXPC() override;

    // The entry is kept for its played ranges only; the service is not asked to open it.
    void setEntry(const PlaylistEntryPtr &newEntry) override;

    // This side knows no length: +infinity, so that writes of time() have no upper bound and
    // the end of the file is never near.
    [[nodiscard]] double duration() const override;
    // rpm() / normalRpm.
    [[nodiscard]] float rate() const override;
    // Stored as rpm(), rounded to a whole step; a rate that is not a finite number is ignored.
    void setRate(float rate) override;
    // storedVolume().
    [[nodiscard]] float volume() const override { return _storedVolume; }
    void setVolume(float volume) override { _storedVolume = clampedVolume(volume); }

    [[nodiscard]] float storedVolume() const { return _storedVolume; }
    void setStoredVolume(float volume) { _storedVolume = volume; }
    // The rate in rate-slider steps (45 is normal speed).
    [[nodiscard]] int rpm() const { return _rpm; }
    void setRpm(int rpm) { _rpm = rpm; }
    // Whether a service was found at creation and presents the player protocol.
    [[nodiscard]] bool hasService() const { return _service.has_value(); }

private:
    // Where the requests go; absent when there is no service to talk to.
    struct Service {
        QString name;
    };

    // The sound is the service's. It is never known to run already, and its position comes
    // back in a later reply: a read answers the value stored by the last one.
    bool hasSound() const override { return _service.has_value(); }
    bool soundRunning() const override { return false; }
    double soundTime() const override;
    void moveSoundTo(double seconds) override;
    void startSound() override;
    void stopSound() override;
    void positionWritten() override { positionMoved(); }

    void openConnection(const QString &serviceName);
    void verifyProtocol();
    // Sends one request. onReply (when given) runs on the main thread with the reply message;
    // answered marks requests the service replies to, the others go out expecting no reply.
    void send(const QString &method, const QList<QVariant> &arguments, bool answered,
              std::function<void(const QDBusMessage &)> onReply = {});
    // Asks the service for its position; a reply still current is stored, and stopAt also
    // records it in the entry as the end of what was heard.
    void requestTime(bool stopAt);
    void positionMoved() { ++_positionEpoch; }
    static void reportError(const QDBusError &error);

    float _storedVolume = 1.0f;
    QDBusConnection _connection;
    std::optional<Service> _service;
    int _rpm = normalRpm;
    // Bumped by every write of the position, every start of sound and every change of entry;
    // a reply asked for under another value is out of date.
    quint64 _positionEpoch = 0;
};

} // namespace listra
