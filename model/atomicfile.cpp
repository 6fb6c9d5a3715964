#include "model/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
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
    // The limit ends the walk on links that form a circle; the path is then used as it was given.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

// A new file is ".NAME." and 13 base-36 digits (earlier writes gave 10 to 13) beside NAME.
constexpr int newFileDigits = 13;

QString newFileSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(newFileDigits, u'0');
}

// A writer that stopped longer ago than this is no longer writing, even if its lock were gone.
constexpr qint64 staleAfterSeconds = 60;

} // namespace

int AtomicFile::removeStaleNewFiles(const QString &folder, const std::function<bool(const QString &)> &belongs)
{
    static const QRegularExpression name(QStringLiteral("^\\.(.+)\\.[0-9a-z]{10,13}$"));
    const QStringList candidates = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    for (const QString &candidate : candidates) {
        const QRegularExpressionMatch match = name.match(candidate);
        if (!match.hasMatch() || !belongs(match.captured(1)))
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + candidate);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A writer holds its lock until the rename: a lock we get means nobody is writing.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && now - qint64(info.st_mtime) >= staleAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

AtomicFile::AtomicFile(const QString &path) : _finalPath(resolvedPath(path)) {}

AtomicFile::~AtomicFile()
{
    if (!_committed)
        cancel();
}

Status AtomicFile::fail(const QString &reason)
{
    cancel();
    // Only the first failure is stored, as later ones tend to be its consequences.
    if (_status)
        _status = Error{reason};
    return _status;
}

Status AtomicFile::failWithErrno()
{
    // The text is made before fail() runs, because the close and unlink in cancel() may change
    // errno.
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

    // What an earlier write of this file left when its process was killed goes first.
    const QString targetName = target.fileName();
    removeStaleNewFiles(target.absolutePath(), [&](const QString &name) { return name == targetName; });

    // Hidden, so that one left by a killed process does not pass for a session or notes file.
    const QString stem = target.absolutePath() + QStringLiteral("/.") + targetName + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = stem + newFileSuffix();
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
    // Held until the rename or the removal, on a descriptor of its own that outlives the
    // written one's close: how a later write tells a file still being written (by another
    // Listra, or listra-cli) from one whose writer was killed.
    _lockFd = ::open(QFile::encodeName(_temporaryPath).constData(), O_RDONLY | O_CLOEXEC);
    if (_lockFd >= 0)
        (void)::flock(_lockFd, LOCK_EX | LOCK_NB);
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
    // pwrite leaves the file position alone, so appending afterwards continues at the end.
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
        // No progress without an error is treated as a full disk; otherwise the loop could spin.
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
    releaseLock();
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
    releaseLock();
}

void AtomicFile::releaseLock()
{
    if (_lockFd >= 0) {
        ::close(_lockFd);
        _lockFd = -1;
    }
}

} // namespace listra
