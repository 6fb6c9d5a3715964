#pragma once

#include <QMainWindow>

#include <functional>

class QMenu;

namespace listra {

class MainViewController;

// The application's one window: the main controller as its content, the menus with every
// command and their keyboard shortcuts, and the status bar. Closing it quits, after the
// session has been saved as needed.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] MainViewController &controller() { return *_controller; }
    // The command with that object name ("playAction", "back1Action", …); null if none.
    [[nodiscard]] QAction *command(const QString &name) const;
    // Runs when the window has agreed to close; the default quits the application.
    void setQuitHandler(std::function<void()> handler) { _quit = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, const QList<QKeySequence> &keys,
                        std::function<void()> run);
    void buildMenus();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void numberWindowMenu();

    MainViewController *_controller;
    QMenu *_recentMenu = nullptr;
    QMenu *_windowMenu = nullptr;
    bool _closeApproved = false;
    bool _closing = false;
    std::function<void()> _quit;
};

} // namespace listra
