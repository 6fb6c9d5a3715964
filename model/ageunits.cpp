/*
 * Ties each age unit to its stored text, its translated name and its length in seconds. Reading
 * back tries rawText of each listed unit, so a new unit must join that list as well as the
 * switches.
 */
#include "model/ageunits.h"

#include <QCoreApplication>

namespace listra {

QString rawText(AgeUnits units)
{
    switch (units) {
    case AgeUnits::months: return QStringLiteral("months");
    case AgeUnits::weeks: return QStringLiteral("weeks");
    case AgeUnits::days: return QStringLiteral("days");
    case AgeUnits::hours: return QStringLiteral("hours");
    }
    // Reached only by a value outside the enum; the three switches all fall back to weeks.
    return QStringLiteral("weeks");
}

QString displayName(AgeUnits units)
{
    switch (units) {
    case AgeUnits::months: return QCoreApplication::translate("AgeUnits", "Months");
    case AgeUnits::weeks: return QCoreApplication::translate("AgeUnits", "Weeks");
    case AgeUnits::days: return QCoreApplication::translate("AgeUnits", "Days");
    case AgeUnits::hours: return QCoreApplication::translate("AgeUnits", "Hours");
    }
    return QCoreApplication::translate("AgeUnits", "Weeks");
}

std::optional<AgeUnits> ageUnitsFromRawText(const QString &text)
{
    for (AgeUnits units : {AgeUnits::months, AgeUnits::weeks, AgeUnits::days, AgeUnits::hours}) {
        // The match is exact: "Weeks" gives nothing.
        if (text == rawText(units))
            return units;
    }
    return std::nullopt;
}

float secondsPerUnit(AgeUnits units)
{
    switch (units) {
    // 365.2425 days of 86400 s, divided by 12.
    case AgeUnits::months: return 2629746.0f;
    case AgeUnits::weeks: return 604800.0f;
    case AgeUnits::days: return 86400.0f;
    case AgeUnits::hours: return 3600.0f;
    }
    return 604800.0f;
}

} // namespace listra
