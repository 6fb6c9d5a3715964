/*
 * Turns a file's path into a small byte record and later finds the file again from it, even after
 * a move or rename. Creation stores the absolute path with device, inode, size and name; resolving
 * tries the stored path first, then searches the old folder and its parent downwards. An inode
 * match ends the search at once, while a match by name and size is only a fallback. Both
 * directions share one field order, and nothing is kept between calls.
 */
#include "playback/filebookmark.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <sys/stat.h>

#include <deque>

namespace listra {

namespace {

constexpr quint32 magic = 0x4C53424D; // "LSBM"
constexpr quint8 version = 1;

struct Identity {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QString name;
};

// Uses lstat, so a symbolic link is judged as itself and gives none, as do folders and missing
// files.
std::optional<Identity> identityOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Identity{path, static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                    static_cast<qint64>(info.st_size), QFileInfo(path).fileName()};
}

// The size must agree too, because a file system can give a deleted file's inode number to a new
// file.
bool sameInode(const Identity &a, const Identity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size;
}

bool sameNameAndSize(const Identity &a, const Identity &b)
{
    return a.name == b.name && a.size == b.size;
}

} // namespace

std::optional<QByteArray> FileBookmark::create(const QString &path)
{
    const auto identity = identityOf(QFileInfo(path).absoluteFilePath());
    if (!identity)
        return std::nullopt;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // resolve reads these fields in the same order and types; a change here needs a new version
    // number, so that older records are refused rather than misread.
    out << magic << version << identity->path << identity->device << identity->inode << identity->size
        << identity->name;
    return data;
}

std::optional<QString> FileBookmark::resolve(const QByteArray &data, int searchLimit)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 readMagic = 0;
    quint8 readVersion = 0;
    Identity wanted;
    in >> readMagic >> readVersion;
    if (readMagic != magic || readVersion != version)
        return std::nullopt;
    in >> wanted.path >> wanted.device >> wanted.inode >> wanted.size >> wanted.name;
    // Reading past the end sets the stream's status, so one check after the last field catches
    // truncated data.
    if (in.status() != QDataStream::Ok || wanted.path.isEmpty() || !QFileInfo(wanted.path).isAbsolute())
        return std::nullopt;

    if (const auto there = identityOf(wanted.path); there && (sameInode(*there, wanted) || sameNameAndSize(*there, wanted)))
        return wanted.path;

    // Breadth first from the old folder, then its parent, so that near places are seen first.
    const QDir oldFolder = QFileInfo(wanted.path).absoluteDir();
    QDir parent = oldFolder;
    std::deque<QString> folders{oldFolder.absolutePath()};
    if (parent.cdUp())
        folders.push_back(parent.absolutePath());
    QSet<QString> seen;
    std::optional<QString> sameNamed;
    int visited = 0;
    while (!folders.empty() && visited < searchLimit) {
        const QString folder = folders.front();
        folders.pop_front();
        // The parent's listing queues the old folder a second time; this keeps it from being
        // searched and counted twice.
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &child : children) {
            // Folders and links count as well: with a limit of 3, the fourth entry ends both
            // loops. A limit of 0 leaves just the stored path to be tried.
            if (++visited > searchLimit)
                break;
            if (child.isSymLink())
                continue;
            if (child.isDir()) {
                folders.push_back(child.absoluteFilePath());
                continue;
            }
            const auto candidate = identityOf(child.absoluteFilePath());
            if (!candidate)
                continue;
            if (sameInode(*candidate, wanted))
                return candidate->path;
            // The first such match is kept while the search goes on, since the same inode may
            // still turn up further away.
            if (!sameNamed && sameNameAndSize(*candidate, wanted))
                sameNamed = candidate->path;
        }
    }
    return sameNamed;
}

} // namespace listra
