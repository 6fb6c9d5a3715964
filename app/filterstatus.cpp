/*
 * Picks the sentence for a filtered list from the two counts, with separate wording for none, one
 * and all.
 */
#include "app/filterstatus.h"

#include <QCoreApplication>

namespace listra {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("FilterStatus", text);
}
} // namespace

QString noTitlesMatchText(const QString &filter)
{
    return tr("No titles match “%1”").arg(filter);
}

QString filterStatusText(qsizetype shown, qsizetype total, const QString &filter)
{
    // Tested first, so that 0 of 0 reads as no match and not as all.
    if (shown <= 0)
        return noTitlesMatchText(filter);
    if (shown >= total)
        return total == 1 ? tr("The one title matches “%1”").arg(filter) : tr("All %1 titles match “%2”").arg(total).arg(filter);
    if (shown == 1)
        return tr("1 of %1 titles matches “%2”").arg(total).arg(filter);
    // The filter goes in last, so a “%1” typed there stays as typed.
    return tr("%1 of %2 titles match “%3”").arg(shown).arg(total).arg(filter);
}

} // namespace listra
