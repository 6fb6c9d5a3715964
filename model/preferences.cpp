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
    const QVariant value = QSettings().value(directoryPrefixKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

QString Preferences::directoryPrefixInForce() const
{
    if (_sessionPrefix)
        return *_sessionPrefix;
    return directoryPrefix().value_or(QString());
}

} // namespace listra
