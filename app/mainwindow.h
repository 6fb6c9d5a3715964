#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QMenu;

namespace listra {

class ListeningCoordinator;
class MainViewController;
class NoteEntryController;
class PlaylistEditor;
class PlaylistTableController;
class Prompter;
class SessionController;
class SleepMonitor;
class WindowPrompter;

// The application's one window: it puts the session, the listening, the file list and the
// view together, and holds the menus with every command and their keyboard shortcuts, and the
// status bar. Closing it quits, after the session has been saved as needed.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] MainViewController &view() { return *_view; }
    [[nodiscard]] SessionController &session() { return *_session; }
    [[nodiscard]] ListeningCoordinator &listening() { return *_listening; }
    [[nodiscard]] PlaylistEditor &editor() { return *_editor; }
    [[nodiscard]] PlaylistTableController &table() { return *_table; }
    [[nodiscard]] NoteEntryController &noteEntry() { return *_noteEntry; }

    // Where questions and messages go: the window's own dialogs unless another prompter (a
    // scripted run's) is set; not owned.
    void setPrompter(Prompter *prompter);
    // The command with that object name ("playAction", "back1Action", …); null if none.
    [[nodiscard]] QAction *command(const QString &name) const;
    // Runs when the window has agreed to close; the default quits the application.
    void setQuitHandler(std::function<void()> handler) { _quit = std::move(handler); }
    // The start-up restore of the last session, once the window is shown.
    void restoreLastSession();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void assembleParts();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, const QList<QKeySequence> &keys,
                        std::function<void()> run);
    void buildMenus();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void numberWindowMenu();
    void updateWindowTitle();
    void showLog();

    std::unique_ptr<WindowPrompter> _windowPrompter;
    Prompter *_prompter = nullptr;
    MainViewController *_view;
    SessionController *_session;
    ListeningCoordinator *_listening;
    PlaylistEditor *_editor;
    PlaylistTableController *_table;
    NoteEntryController *_noteEntry;
    SleepMonitor *_sleep;
    QMenu *_recentMenu = nullptr;
    QMenu *_windowMenu = nullptr;
    bool _closeApproved = false;
    bool _closing = false;
    std::function<void()> _quit;
};

} // namespace listra
