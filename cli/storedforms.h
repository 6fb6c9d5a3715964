#pragma once

#include <QString>

#include <optional>

namespace listra::cli {

// The JSON forms of stored numbers and dates that JSON itself cannot carry, shared by dump and
// import so that what one writes the other takes back:
// - a real that JSON has no number for, or that JSON readers do not give back exactly, is a
//   string: "NaN", "Infinity", "-Infinity", "-0", or for the subnormal reals (nonzero, below
//   about 2.2e-308) "0x" and the 16 hexadecimal digits of their IEEE 754 bits;
// - a date: ISO 8601 text in UTC with milliseconds when that text gives back the very value
//   stored, else its seconds since 2001-01-01 00:00:00 UTC as a real (in the forms above).

// The text for a real that is not to be written as a JSON number; empty for the others.
[[nodiscard]] std::optional<QString> realWithoutNumber(double value);
// The real such a text stands for; empty for any other text.
[[nodiscard]] std::optional<double> realFromText(const QString &text);
// The ISO text of a date when reading it gives back exactly the stored seconds.
[[nodiscard]] std::optional<QString> exactIsoDate(double secondsSince2001);

} // namespace listra::cli
