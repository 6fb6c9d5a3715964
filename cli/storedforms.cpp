#include "cli/storedforms.h"

#include "model/referencedate.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace listra::cli {

namespace {

// Told apart, written and read by their bits: a library loaded with the process may have
// switched subnormals to zero for arithmetic (SoundTouch's build does), which would make any
// comparison or decimal conversion of them lie.
bool isSubnormal(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & 0x7FF0000000000000ull) == 0 && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

bool isNegativeZero(double value)
{
    return std::bit_cast<std::uint64_t>(value) == 0x8000000000000000ull;
}

} // namespace

std::optional<QString> realWithoutNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // A JSON reader takes -0 for the integer 0.
    if (isNegativeZero(value))
        return QStringLiteral("-0");
    if (isSubnormal(value))
        return QStringLiteral("0x%1").arg(std::bit_cast<std::uint64_t>(value), 16, 16, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<double> realFromText(const QString &text)
{
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-0"))
        return -0.0;
    // The bits of a subnormal real.
    if (text.size() == 18 && text.startsWith(QLatin1String("0x"))) {
        bool ok = false;
        const quint64 bits = text.mid(2).toULongLong(&ok, 16);
        const auto value = std::bit_cast<double>(std::uint64_t(bits));
        if (ok && isSubnormal(value))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> exactIsoDate(double secondsSince2001)
{
    // Far beyond any calendar QDateTime keeps (and NaN) there is no text to try.
    if (!(std::abs(secondsSince2001) < 1e14))
        return std::nullopt;
    const QDateTime dateTime = ReferenceDate{secondsSince2001}.toDateTime();
    if (!dateTime.isValid())
        return std::nullopt;
    const QString text = dateTime.toString(Qt::ISODateWithMs);
    const QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!read.isValid())
        return std::nullopt;
    const double back = ReferenceDate::fromDateTime(read).secondsSince2001;
    if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(secondsSince2001))
        return std::nullopt;
    return text;
}

} // namespace listra::cli
