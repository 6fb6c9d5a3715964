#include "model/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace listra {

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a chain of symlinks ends at, even when that file does not exist yet.
QString resolvedPath(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : _finalPath(resolvedPath(path)) {}

AtomicFile::~AtomicFile()
{
    if (!_committed)
        cancel();
}

Status AtomicFile::fail(const QString &reason)
{
    cancel();
    if (_status)
        _status = Error{reason};
    return _status;
}

Status AtomicFile::failWithErrno()
{
    return fail(reasonOf(errno));
}

Status AtomicFile::open()
{
    if (!_status || _fd >= 0)
        return _status;
    const QFileInfo target(_finalPath);
    struct stat old {};
    const QByteArray finalName = QFile::encodeName(_finalPath);
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(QStringLiteral("it is a folder"));
    if (exists && !S_ISREG(old.st_mode))
        return fail(QStringLiteral("it is not a regular file"));
    if (exists && ::access(finalName.constData(), W_OK) != 0)
        return fail(QStringLiteral("the file is read-only"));

    // Hidden, so that one left by a killed process does not pass for a session or notes file.
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = stem + QString::number(QRandomGenerator::global()->generate64(), 36);
        const QByteArray name = QFile::encodeName(candidate);
        _fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (_fd >= 0) {
            _temporaryPath = candidate;
            break;
        }
        if (errno != EEXIST)
            return failWithErrno();
    }
    if (_fd < 0)
        return fail(QStringLiteral("no temporary file could be made beside it"));
    if (exists && ::fchmod(_fd, old.st_mode & 07777) != 0)
        return failWithErrno();
    return {};
}

Status AtomicFile::write(QByteArrayView bytes)
{
    if (Status written = writeAll(bytes, -1); !written)
        return written;
    _written += bytes.size();
    // A large file goes to the disk while the rest is still being made, so that the sync at the
    // end waits only for its last part (a rendering of an hour is most of a gigabyte).
    if (_written - _writebackFrom >= writebackBytes) {
        ::sync_file_range(_fd, _writebackFrom, _written - _writebackFrom, SYNC_FILE_RANGE_WRITE);
        _writebackFrom = _written;
    }
    return {};
}

Status AtomicFile::writeAt(qint64 offset, QByteArrayView bytes)
{
    if (offset < 0 || offset + bytes.size() > _written)
        return fail(QStringLiteral("a write beyond what was written"));
    return writeAll(bytes, offset);
}

Status AtomicFile::writeAll(QByteArrayView bytes, qint64 offset)
{
    if (!_status)
        return _status;
    if (_fd < 0)
        return fail(QStringLiteral("the file is not open"));
    const char *data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        // A short write is followed by another, which then says why it cannot go on.
        const ssize_t n = offset < 0 ? ::write(_fd, data, std::size_t(left))
                                     : ::pwrite(_fd, data, std::size_t(left), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWithErrno();
        if (n == 0)
            return fail(reasonOf(ENOSPC));
        data += n;
        left -= n;
        if (offset >= 0)
            offset += n;
    }
    return {};
}

Status AtomicFile::commit()
{
    if (!_status)
        return _status;
    if (_fd < 0)
        return fail(QStringLiteral("the file is not open"));
    // Some file systems (and a full one with delayed allocation) report a lost write only here.
    if (::fsync(_fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return failWithErrno();
    const int fd = _fd;
    _fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return failWithErrno();
    const QByteArray from = QFile::encodeName(_temporaryPath);
    const QByteArray to = QFile::encodeName(_finalPath);
    if (::rename(from.constData(), to.constData()) != 0)
        return failWithErrno();
    _temporaryPath.clear();
    _committed = true;
    return {};
}

void AtomicFile::cancel()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (!_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(_temporaryPath).constData());
        _temporaryPath.clear();
    }
}

} // namespace listra
