#include "playback/resttimer.h"

#include "model/preferences.h"
#include "playback/soundeffect.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace listra {

// The bell and the fired flag, shared with pending expiries.
class RestTimer::Shared {
public:
    std::atomic<bool> fired{false};
    std::mutex bellMutex;
    std::unique_ptr<SoundEffect> bell;

    void expire()
    {
        fired = true;
        std::lock_guard guard(bellMutex);
        if (!bell)
            bell = std::make_unique<SoundEffect>(QStringLiteral("bell.mp3"));
        bell->play();
    }
};

// A one-shot timer on a thread of its own, on the monotonic clock; cancel stops it for good.
class RestTimer::OneShot {
public:
    void schedule(std::chrono::steady_clock::time_point deadline, std::shared_ptr<Shared> target)
    {
        std::thread([self = shared, deadline, target = std::move(target)] {
            std::unique_lock guard(self->mutex);
            if (!self->wake.wait_until(guard, deadline, [&] { return self->cancelled; })) {
                guard.unlock();
                target->expire();
            }
        }).detach();
    }
    void cancel()
    {
        {
            std::lock_guard guard(shared->mutex);
            shared->cancelled = true;
        }
        shared->wake.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool cancelled = false;
    };
    std::shared_ptr<State> shared = std::make_shared<State>();
};

RestTimer::RestTimer() : _shared(std::make_shared<Shared>()) {}

RestTimer::~RestTimer() = default;

double RestTimer::durationMinutes()
{
    return Preferences::shared().timerDurationMinutes();
}

void RestTimer::arm()
{
    armFor(std::chrono::milliseconds(std::llround(durationMinutes() * 60.0 * 1000.0)));
}

void RestTimer::armFor(std::chrono::milliseconds delay)
{
    _timeArmed = QDateTime::currentDateTimeUtc();
    if (timer)
        timer->cancel();
    timer = std::make_shared<OneShot>();
    const auto deadline = std::chrono::steady_clock::now() + delay;
    _shared->fired = false;
    timer->schedule(deadline, _shared);
}

void RestTimer::disarm()
{
    if (timer)
        timer->cancel();
    _timeArmed.reset();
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
    return 1.0 - elapsed / (duration * 60.0);
}

bool RestTimer::fired() const
{
    return _shared->fired.load();
}

SoundEffect *RestTimer::soundEffect() const
{
    std::lock_guard guard(_shared->bellMutex);
    return _shared->bell.get();
}

} // namespace listra
