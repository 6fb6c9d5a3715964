#pragma once

#include <QString>

namespace listra {

// Ordinal order by Unicode code points, the order of sorted titles, folders and added paths.
// UTF-16 code units sort differently only where surrogate pairs meet characters from U+E000
// up, so those units are shifted before comparing.
[[nodiscard]] bool codePointLess(const QString &a, const QString &b);

} // namespace listra
