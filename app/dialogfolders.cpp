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

} // namespace

QString DialogFolders::forAdding()
{
    if (const QString folder = rememberedFolder(addedFromKey); !folder.isEmpty())
        return folder;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}

void DialogFolders::rememberAdded(const QStringList &chosenPaths)
{
    if (chosenPaths.isEmpty())
        return;
    // A chosen folder is remembered by the folder it lies in, so that the next dialog shows it
    // among its neighbours; chosen files by their own folder.
    QSettings().setValue(addedFromKey, QFileInfo(chosenPaths.constFirst()).absolutePath());
}

QString DialogFolders::forSessions(const QString &firstTime)
{
    const QString folder = rememberedFolder(sessionFolderKey);
    return folder.isEmpty() ? firstTime : folder;
}

void DialogFolders::rememberSession(const QString &sessionPath)
{
    QSettings().setValue(sessionFolderKey, QFileInfo(sessionPath).absolutePath());
}

} // namespace listra
