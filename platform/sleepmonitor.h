#pragma once

#include <QObject>

namespace listra {

// Tells when the machine goes to sleep and when it wakes (PrepareForSleep of
// org.freedesktop.login1 on the system bus). Without a system bus or logind it stays silent.
class SleepMonitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepMonitor)
public:
    explicit SleepMonitor(QObject *parent = nullptr);
    ~SleepMonitor() override;

signals:
    // Sent before the sleep and again after the wake.
    void sleepOrWake();

private slots:
    void prepareForSleep(bool sleeping);
};

} // namespace listra
