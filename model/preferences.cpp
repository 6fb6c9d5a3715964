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
    return std::max(1.0, QSettings().value(timerDurationKey, 0.0).toDouble());
}

float Preferences::restSoundAttenuation() const
{
    return QSettings().value(restSoundAttenuationKey, 0.0f).toFloat();
}

std::optional<QString> Preferences::directoryPrefix() const
{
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

QString Preferences::directoryPrefixInForce() const
{
    if (_sessionPrefix)
        return *_sessionPrefix;
    return directoryPrefix().value_or(QString());
}

} // namespace listra
