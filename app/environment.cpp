/*
 * Gives the version set at build time, or a placeholder when none was defined.
 */
#include "app/environment.h"

namespace listra {

QString Environment::version()
{
#ifdef LISTRA_VERSION
    static const QString value = QStringLiteral(LISTRA_VERSION);
#else
    static const QString value = QStringLiteral("<unknown version>");
#endif
    return value;
}

} // namespace listra
