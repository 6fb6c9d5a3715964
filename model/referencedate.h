#pragma once

#include <QDateTime>

#include <cmath>

namespace listra {

// A point in time as property lists store it: seconds since 2001-01-01 00:00:00 UTC in a double.
// Kept in that form so that a date read from a file is written back bit for bit.
struct ReferenceDate {
    double secondsSince2001 = 0;

    static constexpr qint64 referenceEpochMs = 978307200000; // 2001-01-01T00:00:00Z in Unix ms

    [[nodiscard]] static ReferenceDate now() { return fromDateTime(QDateTime::currentDateTimeUtc()); }
    [[nodiscard]] static ReferenceDate fromDateTime(const QDateTime &dateTime)
    {
        return {double(dateTime.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0};
    }
    [[nodiscard]] QDateTime toDateTime() const
    {
        // Whole milliseconds, rounded down; a value made from whole milliseconds gives them back
        // even where the product with 1000 falls just short.
        qint64 ms = qint64(std::floor(secondsSince2001 * 1000.0));
        if (double(ms + 1) / 1000.0 <= secondsSince2001)
            ++ms;
        return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + ms, Qt::UTC);
    }

    friend bool operator==(const ReferenceDate &, const ReferenceDate &) = default;
};

} // namespace listra
