#include "platform/filemanagerreveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace listra {

namespace {
// A file manager started by the call itself needs a moment; after this the folder opens instead.
constexpr int revealTimeoutMs = 3000;
} // namespace

FileManagerReveal::FileManagerReveal(QObject *parent)
    : QObject(parent), _openFolder([](const QUrl &folder) { return QDesktopServices::openUrl(folder); })
{
}

FileManagerReveal::~FileManagerReveal() = default;

void FileManagerReveal::reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderInstead(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher *pending) {
        pending->deleteLater();
        if (pending->isError())
            openFolderInstead(path);
    });
}

void FileManagerReveal::openFolderInstead(const QString &path)
{
    // The folder may open in whatever the desktop has for folders, or in nothing at all: either
    // way the file is not shown selected, and the window says where it is.
    if (_openFolder)
        _openFolder(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    emit unanswered(path);
}

} // namespace listra
