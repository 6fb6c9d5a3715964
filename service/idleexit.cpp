/*
 * Emits idle when a full wait passes without a client, using one single-shot timer that a positive
 * client count stops.
 */
#include "service/idleexit.h"

#include <QtGlobal>

namespace listra {

IdleExit::IdleExit(std::chrono::milliseconds idleTime, QObject *parent) : QObject(parent)
{
    _timer.setSingleShot(true);
    _timer.setInterval(idleTime);
    connect(&_timer, &QTimer::timeout, this, &IdleExit::idle);
    _timer.start();
}

std::chrono::milliseconds IdleExit::idleTimeFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LISTRA_PLAYER_SERVICE_IDLE_MS", &ok);
    if (ok && ms > 0)
        return std::chrono::milliseconds(ms);
    return std::chrono::minutes(1);
}

void IdleExit::setClientCount(int count)
{
    // Repeated reports of zero clients do not prolong a wait already running.
    if (count > 0)
        _timer.stop();
    else if (!_timer.isActive())
        _timer.start();
}

} // namespace listra
