/*
 * Turns file bytes into text, trying a detected UTF-16 or UTF-32 first and UTF-8 with its fallback
 * last.
 */
#include "model/textdecoding.h"

#include "common/textencoding.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

namespace listra {

QString decodeText(const QByteArray &bytes, char16_t expectedFirstCharacter, bool *isUtf8)
{
    *isUtf8 = true;
    const std::optional<QStringConverter::Encoding> detected =
        QStringConverter::encodingForData(bytes, expectedFirstCharacter);
    // A detected UTF-8 is left to the code below, because a plain decoder would not turn stray
    // bytes into Windows-1252 characters.
    if (detected && *detected != QStringConverter::Utf8) {
        QStringDecoder decoder(*detected);
        *isUtf8 = false;
        return decoder.decode(bytes);
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    return fromUtf8OrWindows1252(rest, isUtf8);
}

} // namespace listra
