#pragma once

#include <QString>

namespace listra {

// Minutes:seconds text as shown everywhere and written into notes files: the minutes
// right-aligned to at least `width` characters, no hours field, and the value truncated
// toward zero (never rounded). `decimals` adds that many digits of fraction.
QString formatTime(double seconds, int decimals, int width);

} // namespace listra
