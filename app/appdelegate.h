#pragma once

#include <QObject>
#include <QStringList>

namespace listra {

class MainViewController;
class MainWindow;

// Links the application to its main window: the restore of the last session at the first
// activation, files handed over on the command line, and later activations.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(MainWindow &window, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The delegate of the running application, and through it the window's view; null before
    // the window exists.
    [[nodiscard]] static AppDelegate *shared();
    [[nodiscard]] MainViewController *mainViewController() const;

    // The first call restores the last session, then opens the files given to openFiles.
    void applicationDidBecomeActive();
    // Files handed to the program (its command line, the file manager, a later start): a file
    // named "….listra" in any case opens as the session; folders and all other files join the
    // open session as File ▸ Add adds them (what is not audio is refused, saying why).
    void openFiles(const QStringList &paths);
    bool openFile(const QString &path);
    // Files to open once the last session has been restored.
    void openFilesAfterStart(QStringList paths) { _pendingFiles = std::move(paths); }
    // Files a later start of the program or the desktop's media controls handed over, over
    // the bus: opened from the event loop, once the call has its answer (opening may ask a
    // question, which the caller must not wait for), after the start-up restore if that has not
    // run yet, and one hand-over after the other: while a question or a dialog is open the
    // next ones wait for it. The window comes up.
    void openFilesHandedOver(const QStringList &paths);

private:
    void openNextHandedOver();

    MainWindow &_window;
    bool _first = true;
    QStringList _pendingFiles;
    QList<QStringList> _handedOver;
    bool _opening = false;
};

} // namespace listra
