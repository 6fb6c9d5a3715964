#include "model/formattime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace listra {

QString formatTime(double seconds, int decimals, int width)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    // Callers ask for two or three characters; a wider field is cut to keep the text short.
    width = std::clamp(width, 0, 40);
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;

    const double scaled = seconds * double(scale);
    // No caller passes such times; show something harmless rather than overflow.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return QStringLiteral("?");

    const std::int64_t v = static_cast<std::int64_t>(scaled); // truncates toward zero
    // Whole seconds first: 60 × 10^18 does not fit the integer, whole seconds always do.
    const std::int64_t wholeSeconds = v / scale;
    const std::int64_t minutes = wholeSeconds / 60;
    const std::int64_t secs = wholeSeconds % 60;
    const std::int64_t fraction = v % scale;

    char buffer[160];
    if (decimals == 0) {
        std::snprintf(buffer, sizeof buffer, "%*lld:%02lld", width, static_cast<long long>(minutes),
                      static_cast<long long>(secs));
    } else {
        std::snprintf(buffer, sizeof buffer, "%*lld:%02lld.%0*lld", width, static_cast<long long>(minutes),
                      static_cast<long long>(secs), decimals, static_cast<long long>(fraction));
    }
    return QString::fromLatin1(buffer);
}

} // namespace listra
