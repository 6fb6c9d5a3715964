#include "media/audioprobe.h"

namespace listra::media {

Result<double> probeDurationSeconds(const QString &localPath)
{
    return Error{QStringLiteral("%1: audio probing is not built yet").arg(localPath)};
}

} // namespace listra::media
