#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace listra {

// Tells when the service has had no clients for a while, so that it can end and let the bus
// start it again on the next request. The wait starts at construction, since an activated
// service normally gets its first client at once.
class IdleExit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdleExit)

public:
    explicit IdleExit(std::chrono::milliseconds idleTime, QObject *parent = nullptr);

    // The wait from the environment variable LISTRA_PLAYER_SERVICE_IDLE_MS when it holds a
    // positive number of milliseconds, else one minute.
    [[nodiscard]] static std::chrono::milliseconds idleTimeFromEnvironment();

public slots:
    void setClientCount(int count);

signals:
    void idle();

private:
    QTimer _timer;
};

} // namespace listra
