#pragma once

#include <QString>

namespace listra {

// The form in which the title filter compares a title with what was typed: case and accents
// do not count ("estacion" finds "Estación", "STRASSE" finds "Straße", "lodz" finds "Łódź"),
// nor do compatibility forms (the ligature "ﬁ" is "fi", full-width letters are the plain ones).
// Both sides are folded alike, so a filter typed with accents still finds a title without them.
[[nodiscard]] QString foldedForMatching(const QString &text);

} // namespace listra
