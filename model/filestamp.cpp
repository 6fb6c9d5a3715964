/*
 * Takes a file's modification time and size from disk as one value to compare later.
 */
#include "model/filestamp.h"

#include <QFileInfo>

namespace listra {

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    QFileInfo info(path);
    info.setCaching(false);
    if (!info.exists())
        return std::nullopt;
    return FileStamp{info.lastModified().toUTC(), info.size()};
}

} // namespace listra
