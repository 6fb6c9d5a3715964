/*
 * Passes logind's sleep announcements on as a Qt signal.
 */
#include "platform/sleepmonitor.h"

#include <QDBusConnection>

namespace listra {

SleepMonitor::SleepMonitor(QObject *parent) : QObject(parent)
{
    // The slot is named as text, so a changed name or parameter would fail only at run time.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

SleepMonitor::~SleepMonitor() = default;

// The flag tells sleep from wake, a difference sleepOrWake() does not carry.
void SleepMonitor::prepareForSleep(bool)
{
    emit sleepOrWake();
}

} // namespace listra
