/*
 * Reads and writes the user's settings through a QSettings object made anew for each access. The
 * readers for the timer and the drill bring a stored number into range themselves, since the
 * settings file may hold anything. The directory prefix alone is cached, at its first read, and
 * its setter and remover keep the cache in step; a prefix set for the session takes precedence
 * over it.
 */
#include "model/preferences.h"

#include <QSettings>

#include <algorithm>

namespace listra {

Preferences &Preferences::shared()
{
    static Preferences preferences;
    return preferences;
}

double Preferences::timerDurationMinutes() const
{
    // An unset value reads as 0 and so gives 1; NaN gives 1 too, as std::max returns its first
    // argument unless the second is greater.
    return std::max(1.0, QSettings().value(timerDurationKey, 0.0).toDouble());
}

void Preferences::setTimerDurationMinutes(double minutes)
{
    QSettings().setValue(timerDurationKey, minutes);
}

float Preferences::restSoundAttenuation() const
{
    return QSettings().value(restSoundAttenuationKey, 0.0f).toFloat();
}

void Preferences::setRestSoundAttenuation(float attenuation)
{
    // As a double, so that the settings file keeps a plain number.
    QSettings().setValue(restSoundAttenuationKey, double(attenuation));
}

int Preferences::drillRepeats() const
{
    return std::clamp(QSettings().value(drillRepeatsKey, 2).toInt(), minimumDrillRepeats, maximumDrillRepeats);
}

void Preferences::setDrillRepeats(int repeats)
{
    QSettings().setValue(drillRepeatsKey, std::clamp(repeats, minimumDrillRepeats, maximumDrillRepeats));
}

double Preferences::drillPauseFactor() const
{
    const double factor = QSettings().value(drillPauseFactorKey, 1.0).toDouble();
    // A damaged value (NaN fails every comparison) gives the default.
    if (!(factor >= 0.0))
        return factor < 0.0 ? 0.0 : 1.0;
    // Only the upper end is left to check: 7 gives 3.
    return std::min(factor, maximumDrillPauseFactor);
}

void Preferences::setDrillPauseFactor(double factor)
{
    QSettings().setValue(drillPauseFactorKey, std::clamp(factor, 0.0, maximumDrillPauseFactor));
}

bool Preferences::drillCompare() const
{
    return QSettings().value(drillCompareKey, false).toBool();
}

void Preferences::setDrillCompare(bool on)
{
    QSettings().setValue(drillCompareKey, on);
}

bool Preferences::levelsByReplayGain() const
{
    return QSettings().value(replayGainKey, false).toBool();
}

void Preferences::setLevelsByReplayGain(bool on)
{
    QSettings().setValue(replayGainKey, on);
}

std::optional<QString> Preferences::directoryPrefix() const
{
    // The outer optional tells whether the settings were consulted, the inner whether they held a
    // value, so an unset prefix is also looked up just once.
    if (!_defaultPrefix) {
        const QVariant value = QSettings().value(directoryPrefixKey);
        _defaultPrefix = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    return *_defaultPrefix;
}

void Preferences::setDirectoryPrefix(const QString &prefix)
{
    QSettings().setValue(directoryPrefixKey, prefix);
    _defaultPrefix = std::optional<QString>(prefix);
}

void Preferences::removeDirectoryPrefix()
{
    QSettings().remove(directoryPrefixKey);
    // Read but empty: resetting the outer optional instead would send the next call back to the
    // settings.
    _defaultPrefix = std::optional<QString>(std::nullopt);
}

QString Preferences::directoryPrefixInForce() const
{
    if (_sessionPrefix)
        return *_sessionPrefix;
    return directoryPrefix().value_or(QString());
}

} // namespace listra
