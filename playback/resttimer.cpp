/*
 * Measures a break with a single-shot timer and, beside it, the moment of arming. Arming again
 * restarts both. Expiry rings the bell but leaves that moment set, because the remaining fraction
 * comes from the clock and the current preference, not from the timer.
 */
#include "playback/resttimer.h"

#include "model/preferences.h"
#include "playback/soundeffect.h"

#include <algorithm>
#include <cmath>

namespace listra {

RestTimer::RestTimer()
{
    _timer.setSingleShot(true);
    // A break is measured to the second; a coarse timer may end it seconds late.
    _timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&_timer, &QTimer::timeout, [this] { expire(); });
}

RestTimer::~RestTimer() = default;

double RestTimer::durationMinutes()
{
    return std::min(Preferences::shared().timerDurationMinutes(), maximumMinutes);
}

void RestTimer::arm()
{
    armFor(std::chrono::milliseconds(std::llround(durationMinutes() * 60.0 * 1000.0)));
}

void RestTimer::armFor(std::chrono::milliseconds delay)
{
    _timeArmed = QDateTime::currentDateTimeUtc();
    _fired = false;
    // A negative delay becomes 0 and expires on the next pass of the event loop; the upper bound
    // is 24 hours, 86,400,000 ms.
    _timer.start(std::clamp(delay, std::chrono::milliseconds(0),
                            std::chrono::milliseconds(std::llround(maximumMinutes * 60.0 * 1000.0))));
}

void RestTimer::disarm()
{
    _timer.stop();
    _timeArmed.reset();
}

void RestTimer::expire()
{
    _fired = true;
    if (!_bell)
        _bell = std::make_unique<SoundEffect>(QStringLiteral("bell.mp3"));
    _bell->play();
}

std::optional<double> RestTimer::remainingFraction() const
{
    if (!_timeArmed)
        return std::nullopt;
    const double elapsed = static_cast<double>(_timeArmed->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    const double duration = durationMinutes();
    const double limit = duration * 60.0;
    if (limit <= elapsed)
        return std::nullopt;
    // With a preference of 5 minutes and 75 seconds elapsed this gives 1 - 75 / 300 = 0.75.
    return 1.0 - elapsed / (duration * 60.0);
}

} // namespace listra
