/*
 * Compares two strings at their first differing UTF-16 unit, or by length when one begins the
 * other.
 */
#include "model/codepointorder.h"

#include <algorithm>

namespace listra {

bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            // U+FFFD becomes 0xF7FD and the lead surrogate 0xD83D becomes 0xF83D, so the pair
            // sorts last.
            x = char16_t(x >= 0xE000 ? x - 0x800 : x + 0x2000);
            y = char16_t(y >= 0xE000 ? y - 0x800 : y + 0x2000);
        }
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace listra
