#pragma once

#include <QString>

#include <optional>

namespace listra {

// The unit in which entry ages are shown; stored by its raw text.
enum class AgeUnits { months, weeks, days, hours };

[[nodiscard]] QString rawText(AgeUnits units);
// The unit's name as the window shows it, a header or a choice: "Weeks".
[[nodiscard]] QString displayName(AgeUnits units);
[[nodiscard]] std::optional<AgeUnits> ageUnitsFromRawText(const QString &text);
// An average Gregorian month for months; a week is 604800 s.
[[nodiscard]] float secondsPerUnit(AgeUnits units);

} // namespace listra
