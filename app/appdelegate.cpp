/*
 * Brings files into the window's session, whether given at start or handed over later. Until the
 * first activation, paths gather in _pendingFiles; that activation restores the last session and
 * then opens them. Later hand-overs queue in _handedOver and are opened from timer callbacks, one
 * list at a time, through openFiles.
 */
#include "app/appdelegate.h"

#include "app/mainwindow.h"
#include "app/playlisteditor.h"
#include "app/sessioncontroller.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <utility>

namespace listra {

namespace {
QPointer<AppDelegate> sharedDelegate;
}

AppDelegate::AppDelegate(MainWindow &window, QObject *parent) : QObject(parent), _window(window)
{
    sharedDelegate = this;
    _window.setFileOpener([this](const QStringList &paths) { openFilesHandedOver(paths); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
}

AppDelegate::~AppDelegate()
{
    // A delegate created later has replaced the pointer, and the end of an older one must leave it
    // alone.
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return sharedDelegate;
}

MainViewController *AppDelegate::mainViewController() const
{
    return &_window.view();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (_first) {
        // Cleared before the restore, so that an activation arriving while it runs cannot start a
        // second one.
        _first = false;
        _window.restoreLastSession();
        openFiles(std::exchange(_pendingFiles, {}));
    }
    if (_window.isMinimized())
        _window.showNormal();
}

void AppDelegate::openFiles(const QStringList &paths)
{
    std::optional<QUrl> session;
    QList<QUrl> added;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        // One session is open at a time: of several, the last one given is.
        if (!info.isDir() && info.suffix().compare(QLatin1String("listra"), Qt::CaseInsensitive) == 0)
            session = url;
        else
            added.append(url);
    }
    PlaylistEditor &editor = _window.editor();
    // Holds its own copy of the list, so it can still run after openFiles has returned.
    const auto add = [&editor, added] {
        if (!added.isEmpty())
            editor.addAndSelectFirst(added);
    };
    // Given a.mp3, x.listra and y.LISTRA, y.LISTRA is opened, x.listra is dropped and a.mp3 goes
    // into the callback.
    if (session)
        _window.session().openSessionFile(*session, add);
    else
        add();
}

bool AppDelegate::openFile(const QString &path)
{
    openFiles({path});
    return true;
}

void AppDelegate::openFilesHandedOver(const QStringList &paths)
{
    if (_first) {
        _pendingFiles.append(paths);
    } else if (!_handedOver.contains(paths)) { // the same files again, while they wait: once
        _handedOver.append(paths);
        QTimer::singleShot(0, this, &AppDelegate::openNextHandedOver);
    }
    // A question open meanwhile stays in front of the window it belongs to.
    if (QWidget *question = QApplication::activeModalWidget()) {
        question->raise();
        question->activateWindow();
    } else {
        _window.bringToFront();
    }
}

void AppDelegate::openNextHandedOver()
{
    // openFiles may run a nested event loop in which this timer fires again; _opening keeps that
    // call from starting a second list.
    if (_handedOver.isEmpty() || _opening)
        return;
    // A question or a file dialog is open (its event loop runs this): the files wait for it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, this, &AppDelegate::openNextHandedOver);
        return;
    }
    _opening = true;
    openFiles(_handedOver.takeFirst());
    _opening = false;
    // Calls turned away by _opening set no new timer, so the remaining lists need one from here.
    if (!_handedOver.isEmpty())
        QTimer::singleShot(0, this, &AppDelegate::openNextHandedOver);
}

} // namespace listra
