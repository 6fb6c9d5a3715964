#pragma once

#include <QDateTime>
#include <QTimer>

#include <chrono>

#include <memory>
#include <optional>

namespace listra {

class SoundEffect;

// Measures a break: armed when playback stops, disarmed when it resumes, and rings the bell
// once when the break has lasted the chosen number of minutes. Lives on the main thread, and the
// expiry is delivered there; a timer that is destroyed never rings.
class RestTimer final {
public:
    // The longest break measured; a longer preference counts as this.
    static constexpr double maximumMinutes = 24 * 60;

    RestTimer();
    ~RestTimer();
    RestTimer(const RestTimer &) = delete;
    RestTimer &operator=(const RestTimer &) = delete;

    void arm();
    // Arms with an expiry after the given time instead of the preference (the arc still
    // follows the preference).
    void armFor(std::chrono::milliseconds delay);
    void disarm();
    // From 1 (just armed) down towards 0; nothing when disarmed or the break is over.
    [[nodiscard]] std::optional<double> remainingFraction() const;

    // Set when the bell has rung; cleared by arm.
    [[nodiscard]] bool fired() const { return _fired; }
    [[nodiscard]] std::optional<QDateTime> timeArmed() const { return _timeArmed; }
    // The bell, once it has rung (created on the first expiry).
    [[nodiscard]] SoundEffect *soundEffect() const { return _bell.get(); }

    // The preference in minutes, at least 1 and at most maximumMinutes.
    [[nodiscard]] static double durationMinutes();

private:
    void expire();

    std::optional<QDateTime> _timeArmed;
    QTimer _timer;
    bool _fired = false;
    std::unique_ptr<SoundEffect> _bell;
};

} // namespace listra
