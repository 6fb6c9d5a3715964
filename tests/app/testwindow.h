#pragma once

// The real main window as the program makes it, with a scripted prompter, in private XDG
// folders: what the window tests share.

#include "app/appdelegate.h"
#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/mainwindow.h"
#include "app/playlisteditor.h"
#include "app/playlisttableview.h"
#include "app/scriptedprompter.h"
#include "app/sessioncontroller.h"
#include "app/windowprompter.h"
#include "model/applocations.h"
#include "model/appstate.h"
#include "model/playlist.h"
#include "tests/app/privatehome.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace listra::test {

// What a window test starts from: no state file, no session kept from an earlier end, no
// settings, and a test program that a window closing does not end.
inline void startWithoutStateOrSettings()
{
    startWithoutState();
    QApplication::setQuitOnLastWindowClosed(false);
}

// One window with its delegate, as the program makes them. The questions are scripted; the
// file dialogs are Qt's own, in the window, for the test to fill in.
struct Window {
    MainWindow window;
    AppDelegate delegate{window};
    WindowPrompter dialogs{window};
    ScriptedPrompter prompter{&dialogs};
    bool quit = false;

    explicit Window(MainWindow::DesktopServices desktop = {}) : window(desktop)
    {
        dialogs.setNativeFileDialogs(false);
        window.setPrompter(&prompter);
        window.setQuitHandler([this] { quit = true; });
        window.show();
        delegate.applicationDidBecomeActive();
    }
    MainViewController &view() { return window.view(); }
    SessionController &session() { return window.session(); }
    Playlist &playlist() { return session().playlist(); }
    PlayerManagerAV &player() { return window.listening().player(); }
    void run(const char *command)
    {
        QAction *action = window.command(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = view().tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(view().tableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString currentTitle()
    {
        return playlist().currentEntry() ? playlist().currentEntry()->title() : QString();
    }
    // Answers the file dialog with that object name, once it is open, with the given files (at
    // least one), typed into the dialog's own field as a user does (several of them quoted).
    bool answerFileDialog(const QString &objectName, const QStringList &paths)
    {
        auto *dialog = window.findChild<QFileDialog *>(objectName);
        auto *names = dialog && dialog->isVisible() ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                                                    : nullptr;
        if (!names)
            return false;
        dialog->setDirectory(QFileInfo(paths.constFirst()).absolutePath());
        QStringList typed;
        for (const QString &path : paths)
            typed << (paths.size() == 1 ? QFileInfo(path).fileName() : QStringLiteral("\"%1\"").arg(QFileInfo(path).fileName()));
        names->setText(typed.join(QLatin1Char(' ')));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }
    // Answers the save panel that is open with the given file.
    bool saveAs(const QString &path)
    {
        auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("saveSessionDialog"));
        if (!dialog)
            return false;
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }
    // Cancels the save panel that is open.
    bool cancelSaveDialog()
    {
        auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("saveSessionDialog"));
        if (!dialog || !dialog->isVisible())
            return false;
        QMetaObject::invokeMethod(dialog, "reject");
        return true;
    }
};

// What the tests of the whole window start from: a folder of audio files made once per suite
// (makeMedia in the suite's SetUpTestSuite), and for every test the clean slate above.
class WindowTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    // Tones of the given lengths in seconds, at paths below the media folder.
    static void makeMedia(std::initializer_list<std::pair<const char *, double>> tones)
    {
        media = new QTemporaryDir;
        for (const auto &[path, seconds] : tones) {
            const QString file = media->filePath(QString::fromUtf8(path));
            QDir().mkpath(QFileInfo(file).absolutePath());
            makeTone(file, seconds);
        }
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }
    void SetUp() override { startWithoutStateOrSettings(); }

    // Adds a folder below the media folder and waits for its `count` entries, the first current.
    static void addFolder(Window &w, const char *folder, qsizetype count)
    {
        w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath(QString::fromUtf8(folder)))});
        ASSERT_TRUE(waitUntil([&] { return w.playlist().items().size() == count && w.playlist().currentEntry(); }));
    }
};

} // namespace listra::test
