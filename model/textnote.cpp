#include "model/textnote.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>
#include <optional>

namespace listra {

namespace {

// Times this large cannot be written back as minutes:seconds; such a stamp is not a note.
constexpr double largestWritableSeconds = 9.2e18;

// Unicode-aware like the stamp search of the files' other readers: \d also matches digits of
// other scripts, which are then refused below, and \s matches every kind of blank. A stamp
// stands on its own: minutes that follow a letter, a digit, a sign or a decimal point are the
// end of something typed by hand ("-1:00", "1e9:00", "v2.1:00"), which is kept as text.
const QRegularExpression &stampPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<![\\p{L}\\p{N}+\\-\\x{2212}.,])(\\d+):(\\d\\d)\\s*"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The value of a run of ASCII digits; none for other digits or when it overflows.
std::optional<std::int64_t> asciiNumber(QStringView digits)
{
    std::int64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::shared_ptr<TextNote> TextNote::fromLine(const QString &line, bool *keptWhole)
{
    if (keptWhole)
        *keptWhole = true;
    const QRegularExpressionMatch match = stampPattern().match(line);
    if (!match.hasMatch())
        return nullptr;
    const std::optional<std::int64_t> minutes = asciiNumber(match.capturedView(1));
    const std::optional<std::int64_t> seconds = asciiNumber(match.capturedView(2));
    if (!minutes || !seconds)
        return nullptr;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    if (*minutes > (max - *seconds) / 60)
        return nullptr;
    const double time = double(*minutes * 60 + *seconds);
    if (time >= largestWritableSeconds)
        return nullptr;
    if (keptWhole && !line.first(match.capturedStart()).trimmed().isEmpty())
        *keptWhole = false;
    return std::make_shared<TextNote>(time, line.mid(match.capturedEnd()));
}

} // namespace listra
