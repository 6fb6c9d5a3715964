#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace listra::plist {

// Property-list dates count seconds (a double) from 2001-01-01 00:00:00 UTC.
inline constexpr qint64 kPlistEpochMSecsSinceUnixEpoch = 978307200000;

// Millisecond precision is all QDateTime keeps; callers that must round-trip a file exactly keep
// the seconds themselves.
[[nodiscard]] inline QDateTime dateFromPlistSeconds(double secondsSince2001)
{
    return QDateTime::fromMSecsSinceEpoch(
        kPlistEpochMSecsSinceUnixEpoch + qint64(std::llround(secondsSince2001 * 1000.0)), QTimeZone::utc());
}

[[nodiscard]] inline double plistSecondsFromDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - kPlistEpochMSecsSinceUnixEpoch) / 1000.0;
}

} // namespace listra::plist
