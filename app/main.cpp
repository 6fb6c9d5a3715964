#include "app/appdelegate.h"
#include "app/environment.h"
#include "app/mainwindow.h"
#include "media/mediabackend.h"
#include "model/applocations.h"
#include "platform/singleinstance.h"
#include "platform/terminationsignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

namespace {

// Quits right after the window's first paint: start-up measurements use it.
class QuitAfterFirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_done) {
            _done = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    // Beyond a file size limit (ulimit -f) a write then fails with a reason the user is told,
    // instead of the process being killed in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("org.listra"));
    QCoreApplication::setApplicationName(QStringLiteral("Listra"));
    QCoreApplication::setApplicationVersion(listra::Environment::version());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.listra.Listra"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Audio player for focused, repeated listening"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Audio files and folders to add to the session, or a session file (.listra) to open. "
                       "When Listra is already running, they go to its window."),
        QStringLiteral("[FILE...]"));
    parser.process(app);

    // The running Listra, if any, gets the files; this process has its own working folder.
    QStringList files;
    for (const QString &path : parser.positionalArguments())
        files.append(QFileInfo(path).absoluteFilePath());
    listra::SingleInstance instance;
    switch (instance.claim(files)) {
    case listra::SingleInstance::Claim::handedOver:
        return 0;
    case listra::SingleInstance::Claim::failed:
        std::fprintf(stderr, "listra: Listra is running already but did not take the files: %s\n",
                     qPrintable(instance.failure()));
        return 1;
    case listra::SingleInstance::Claim::first:
    case listra::SingleInstance::Claim::alone:
        break;
    }

    // What a killed save of our own files left behind goes before anything is written.
    listra::removeStaleNewFilesOfOwnFiles();

    listra::MainWindow window(listra::MainWindow::allDesktopServices);
    listra::AppDelegate delegate(window);
    delegate.openFilesAfterStart(files);
    QObject::connect(&instance, &listra::SingleInstance::openRequested, &delegate,
                     &listra::AppDelegate::openFilesHandedOver);

    // A kill, Ctrl+C or a closed terminal, and the desktop's logout, leave no time for
    // questions: what is there is kept without asking.
    listra::TerminationSignals termination;
    if (!termination.watch())
        std::fprintf(stderr, "listra: SIGTERM and SIGINT end Listra without saving: no pipe for them\n");
    QObject::connect(&termination, &listra::TerminationSignals::received, &window, [&window] {
        static bool ending = false;
        if (std::exchange(ending, true))
            return;
        window.endWithoutAsking();
        QCoreApplication::exit(0);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.endWithoutAsking(); });

    QuitAfterFirstPaint quitAfterShow;
    if (qEnvironmentVariableIsSet("LISTRA_QUIT_AFTER_SHOW"))
        window.installEventFilter(&quitAfterShow);

    window.show();
    // The decoding libraries load on a worker once the window is up, ready when audio is needed.
    QTimer::singleShot(500, &window, [] { QThreadPool::globalInstance()->start([] { listra::media::preloadMediaBackend(); }); });
    // Window systems without a window manager may never report the application active.
    QTimer::singleShot(0, &delegate, &listra::AppDelegate::applicationDidBecomeActive);
    return app.exec();
}
