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

    // The process-wide way to the main controller; null before the window exists.
    [[nodiscard]] static AppDelegate *shared();
    [[nodiscard]] MainViewController *mainViewController() const;

    // The first call restores the last session, then opens the files given to openFiles.
    void applicationDidBecomeActive();
    // ".mp3" files join the open session; anything else is opened as a session file.
    bool openFile(const QString &path);
    // Files to open once the last session has been restored.
    void openFilesAfterStart(QStringList paths) { _pendingFiles = std::move(paths); }

private:
    MainWindow &_window;
    bool _first = true;
    QStringList _pendingFiles;
};

} // namespace listra
