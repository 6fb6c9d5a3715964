/*
 * Splits the path at its last slash, so dots in directory names are never taken for an extension.
 */
#include "model/siblingpath.h"

namespace listra {

QString siblingPath(const QString &audioPath, QStringView extension)
{
    const qsizetype slash = audioPath.lastIndexOf(u'/');
    QString name = audioPath.mid(slash + 1);
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.lastIndexOf(u'.');
    // A trailing dot stays: "a." gives "a..txt".
    if (dot > 0 && dot < name.size() - 1)
        name.truncate(dot);
    return audioPath.left(slash + 1) + name + extension.toString();
}

} // namespace listra
