/*
 * Reads and replaces whole files, turning each failure into an error value for the caller.
 */
#include "model/fileio.h"

#include "model/atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace listra {

Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Error{QStringLiteral("the file does not exist")};
    if (info.isDir())
        return Error{QStringLiteral("it is a folder")};
    if (!info.isFile())
        return Error{QStringLiteral("it is not a regular file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{file.errorString()};
    // Checked before reading, so an oversized file is never loaded; exactly maxBytes still passes.
    if (file.size() > maxBytes)
        return Error{QStringLiteral("the file is too large")};
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so a partial read shows only here.
    if (file.error() != QFileDevice::NoError)
        return Error{file.errorString()};
    return bytes;
}

Status writeWholeFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    if (Status opened = file.open(); !opened)
        return opened;
    if (Status written = file.write(bytes); !written)
        return written;
    // Reached only after a complete write; the early returns above never commit.
    return file.commit();
}

} // namespace listra
