/*
 * Asks the file manager over D-Bus to select the file and falls back to opening its folder. The
 * fallback runs at once without a session bus, or later from the reply handler when the call
 * fails.
 */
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

FileManagerReveal::FileManagerReveal(QObject *parent) : QObject(parent) {}

FileManagerReveal::~FileManagerReveal() = default;

void FileManagerReveal::reveal(const QString &path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs), this);
    // With this as context, the handler is dropped if the object is destroyed first. A timeout
    // arrives as an error too, so it also opens the folder.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher *pending) {
        pending->deleteLater();
        if (pending->isError())
            QDesktopServices::openUrl(folder);
    });
}

} // namespace listra
