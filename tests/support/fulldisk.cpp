/*
 * Makes writes fail on demand, either by filling a small mounted file system or by lowering the
 * file size limit of the process. The constructor settles which way is used, and fill() and
 * drain() then switch the condition on and off, each doing nothing when already in that state.
 */
#include "tests/support/fulldisk.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace listra::test {

namespace {

const QString fillerName = QStringLiteral(".filler");

// The limit and the signal handler belong to the whole process, so without a mount only one disk
// may be full at a time.
rlimit savedLimit{};
void (*savedHandler)(int) = SIG_DFL;

// Writes until the file system refuses; a second file in single bytes takes the last page.
void fillFileSystem(const QString &folder)
{
    for (const QString &name : {fillerName, fillerName + u'2'}) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::vector<char> block(name == fillerName ? 4096 : 1, '\0');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
}

} // namespace

FullDisk::FullDisk()
{
    _path = _dir.path() + QStringLiteral("/disk");
    QDir().mkpath(_path);
    const QByteArray native = QFile::encodeName(_path);
    _mounted = ::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
}

FullDisk::~FullDisk()
{
    // Gives the process its limit and handler back, and unmounting comes before the temporary
    // folder is removed as a member.
    drain();
    if (_mounted)
        ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    if (_full)
        return;
    _full = true;
    if (_mounted) {
        fillFileSystem(_path);
        return;
    }
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &savedLimit);
    rlimit none = savedLimit;
    // Only the soft limit drops. The hard limit stays, so an unprivileged process can raise it
    // again in drain().
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
}

void FullDisk::drain()
{
    if (!_full)
        return;
    _full = false;
    if (_mounted) {
        QFile::remove(filePath(fillerName));
        QFile::remove(filePath(fillerName + u'2'));
        return;
    }
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    // Restored last, once writes can succeed again.
    std::signal(SIGXFSZ, savedHandler);
}

QStringList FullDisk::entries() const
{
    QStringList names = QDir(_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(fillerName);
    names.removeAll(fillerName + u'2');
    return names;
}

} // namespace listra::test
