#pragma once

#include <QDateTime>

#include <chrono>

#include <memory>
#include <optional>

namespace listra {

class SoundEffect;

// Measures a break: armed when playback stops, disarmed when it resumes, and rings the bell
// once when the break has lasted the chosen number of minutes. arm, disarm and
// remainingFraction are called on the main thread; the bell rings on a timer thread.
class RestTimer final {
public:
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
    [[nodiscard]] bool fired() const;
    [[nodiscard]] std::optional<QDateTime> timeArmed() const { return _timeArmed; }
    // The bell, once it has rung (created on the first expiry).
    [[nodiscard]] SoundEffect *soundEffect() const;

    // The preference in minutes, at least 1.
    [[nodiscard]] static double durationMinutes();

private:
    class Shared;
    class OneShot;
    std::optional<QDateTime> _timeArmed;
    std::shared_ptr<OneShot> timer;
    std::shared_ptr<Shared> _shared; // what the expiry on the timer thread touches
};

} // namespace listra
