#include "app/appdelegate.h"

#include "app/mainwindow.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/sessioncontroller.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace listra {

namespace {
QPointer<AppDelegate> sharedDelegate;
}

AppDelegate::AppDelegate(MainWindow &window, QObject *parent) : QObject(parent), _window(window)
{
    sharedDelegate = this;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
}

AppDelegate::~AppDelegate()
{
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
        _first = false;
        _window.restoreLastSession();
        const QStringList files = std::exchange(_pendingFiles, {});
        for (const QString &path : files)
            openFile(path);
    }
    if (_window.isMinimized())
        _window.showNormal();
}

bool AppDelegate::openFile(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(path).suffix() == QLatin1String("mp3")) {
        _window.session().playlist().add(url);
        _window.table().model().reloadAll();
        return true;
    }
    _window.session().openSessionFile(url);
    return true;
}

} // namespace listra
