#pragma once

#include "platform/mpristarget.h"

#include <QObject>
#include <QString>

namespace listra {

class BusObject;
class MprisPlayerAdaptor;

// The player as the desktop's media controls see it: MPRIS 2 (org.mpris.MediaPlayer2 and its
// Player interface) on the session bus, at /org/mpris/MediaPlayer2. Calls from the bus go to the
// target; what changes is announced with PropertiesChanged, a jump of the position with Seeked.
class MprisService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MprisService)
public:
    explicit MprisService(MprisTarget &target, QObject *parent = nullptr);
    ~MprisService() override;

    // Takes org.mpris.MediaPlayer2.listra, or org.mpris.MediaPlayer2.listra.instance<pid> when
    // another process holds it. False without a session bus.
    bool publish();
    // The name taken; empty before publish() or without a bus.
    [[nodiscard]] const QString &busName() const { return _busName; }

    // Announces whatever differs from what was announced last. The owner calls it as the state
    // may change (the window's tick); calls from the bus refresh at once.
    void refresh();
    // The position was moved rather than played to: Seeked with the new position.
    void positionJumped();

    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

private:
    MprisTarget &_target;
    BusObject *_busObject;
    MprisPlayerAdaptor *_player;
    MprisState _announced;
    QString _busName;
};

} // namespace listra
