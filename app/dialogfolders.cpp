#include "app/dialogfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace listra {

namespace {

const QString addedFromKey = QStringLiteral("lastAddedFromFolder");
const QString sessionFolderKey = QStringLiteral("lastSessionFolder");

// The remembered folder while it is still there.
QString rememberedFolder(const QString &key)
{
    const QString folder = QSettings().value(key).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// One of the desktop's folders (XDG_MUSIC_DIR, XDG_DOCUMENTS_DIR, …) while it is there, else home.
QString desktopFolderOrHome(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

} // namespace

QString DialogFolders::forAdding()
{
    if (const QString folder = rememberedFolder(addedFromKey); !folder.isEmpty())
        return folder;
    return desktopFolderOrHome(QStandardPaths::MusicLocation);
}

void DialogFolders::rememberAdded(const QStringList &chosenPaths)
{
    if (chosenPaths.isEmpty())
        return;
    // A chosen folder is remembered by the folder it lies in, so that the next dialog shows it
    // among its neighbours; chosen files by their own folder.
    QSettings().setValue(addedFromKey, QFileInfo(chosenPaths.constFirst()).absolutePath());
}

QString DialogFolders::forSessions()
{
    if (const QString folder = rememberedFolder(sessionFolderKey); !folder.isEmpty())
        return folder;
    // The variable as a session exports it wins over the file Qt reads it from (user-dirs.dirs).
    const QString documents = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return desktopFolderOrHome(QStandardPaths::DocumentsLocation);
}

void DialogFolders::rememberSession(const QString &sessionPath)
{
    QSettings().setValue(sessionFolderKey, QFileInfo(sessionPath).absolutePath());
}

} // namespace listra
