#pragma once

#include <QString>

namespace listra {

// What the window says while the list is filtered: how many titles match, or that none does.
[[nodiscard]] QString filterStatusText(qsizetype shown, qsizetype total, const QString &filter);
// The text of an empty result: "No titles match “estacion”".
[[nodiscard]] QString noTitlesMatchText(const QString &filter);

} // namespace listra
