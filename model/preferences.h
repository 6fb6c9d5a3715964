#pragma once

#include <QString>

#include <optional>

namespace listra {

// The user-defaults keys of the application, read and written through QSettings
// (organisation "org.listra", application "Listra"). Nothing is registered as a default: an
// unset number reads as 0 and each reader applies its own floor.
class Preferences final {
public:
    static Preferences &shared();

    const QString restSoundAttenuationKey = QStringLiteral("breaksoundAttenuation");
    const QString directoryPrefixKey = QStringLiteral("directoryPrefix");
    const QString timerDurationKey = QStringLiteral("timerDuration");
    const QString drillRepeatsKey = QStringLiteral("drillRepeats");
    const QString drillPauseFactorKey = QStringLiteral("drillPauseFactor");
    const QString drillCompareKey = QStringLiteral("drillCompare");
    const QString replayGainKey = QStringLiteral("levelByReplayGain");

    static constexpr int minimumDrillRepeats = 1;
    static constexpr int maximumDrillRepeats = 5;
    static constexpr double maximumDrillPauseFactor = 3.0;

    [[nodiscard]] double timerDurationMinutes() const;     // max(1, stored)
    void setTimerDurationMinutes(double minutes);          // stored as given, not rounded
    [[nodiscard]] float restSoundAttenuation() const;      // stored, 0 when unset
    void setRestSoundAttenuation(float attenuation);
    // The drill: how often each phrase is played (2 when unset), how long the pause after each
    // pass lasts as a share of the phrase's length (1 when unset), and whether the listener's
    // repetition is recorded in that pause and played back (off when unset). Read clamped.
    [[nodiscard]] int drillRepeats() const;
    void setDrillRepeats(int repeats);
    [[nodiscard]] double drillPauseFactor() const;
    void setDrillPauseFactor(double factor);
    [[nodiscard]] bool drillCompare() const;
    void setDrillCompare(bool on);
    // Files are played at the level their ReplayGain tags ask for; off when unset.
    [[nodiscard]] bool levelsByReplayGain() const;
    void setLevelsByReplayGain(bool on);

    // The user default, read once and then kept: folder texts of table cells ask for it.
    [[nodiscard]] std::optional<QString> directoryPrefix() const;
    void setDirectoryPrefix(const QString &prefix);
    void removeDirectoryPrefix();

    // The directory prefix of the session the application has open (none when the session has
    // none of its own); entries' folder texts use it before the user default.
    void setSessionDirectoryPrefix(std::optional<QString> prefix) { _sessionPrefix = std::move(prefix); }
    // The prefix in force: the session's own, else the user default, else empty.
    [[nodiscard]] QString directoryPrefixInForce() const;

private:
    Preferences() = default;
    std::optional<QString> _sessionPrefix;
    mutable std::optional<std::optional<QString>> _defaultPrefix; // outer: read yet
};

} // namespace listra
