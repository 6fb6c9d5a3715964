/*
 * Turns key sequences into tool tip text, swapping arrow names for arrow signs and optionally
 * putting a command's name in front.
 */
#include "app/keyhint.h"

#include <QStringList>

namespace listra {

namespace {

QString arrowsAsArrows(QString key)
{
    const struct {
        const char *name;
        const char16_t *arrow;
    } arrows[] = {{"Left", u"\u2190"}, {"Right", u"\u2192"}, {"Up", u"\u2191"}, {"Down", u"\u2193"}};
    // Only the last part can be an arrow: "Shift+Left" splits into "Shift" and "Left". Empty parts
    // are kept, so a last part exists and "Ctrl++" comes back unchanged.
    QStringList parts = key.split(QLatin1Char('+'));
    for (const auto &arrow : arrows) {
        if (parts.last() == QLatin1String(arrow.name))
            parts.last() = QString::fromUtf16(arrow.arrow);
    }
    return parts.join(QLatin1Char('+'));
}

} // namespace

QString keyHint(const QList<QKeySequence> &keys)
{
    QStringList shown;
    for (const QKeySequence &key : keys)
        shown.append(arrowsAsArrows(key.toString(QKeySequence::NativeText)));
    return shown.join(QStringLiteral(", "));
}

QString nameWithKeyHint(const QString &name, const QList<QKeySequence> &keys)
{
    if (keys.isEmpty())
        return name;
    return QStringLiteral("%1 (%2)").arg(name, keyHint(keys));
}

} // namespace listra
