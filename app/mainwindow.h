#pragma once

#include "model/playlistentry.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace listra {

class AboutWindow;
class CommandBar;
class DesktopDoNotDisturb;
class FileManagerReveal;
class GameControllerInput;
class GameControllerSet;
class ListeningCoordinator;
class MainViewController;
class MprisBridge;
class MprisService;
class NoteEntryController;
class NotesExporter;
class PdfWindows;
class PlaylistEditor;
class PlaylistEntryCommands;
class PlaylistTableController;
class PointerHider;
class Prompter;
class PulseStreamLatency;
class RecordEditor;
class PulseStreamVolume;
class SessionController;
class SideDocumentController;
class SleepMonitor;
class Transport;
class WindowPrompter;

// The application's one window: it puts the session, the listening, the file list and the
// view together, and holds the menus with every command and their keyboard shortcuts, and the
// status bar. Closing it quits, after the session has been saved as needed.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // The parts of the desktop the window works with. Without them (tests, benchmarks) the
    // sound server, notifications and bus names are left alone.
    enum class DesktopService {
        streamVolume = 0x1,    // the main volume is our stream's in the sound server
        doNotDisturb = 0x2,    // Play keeps notifications away
        gameControllers = 0x4, // gamepads send the transport commands
        mediaControls = 0x8,   // MPRIS: media keys, the sound applet, playerctl
        serverLatency = 0x10,  // the position heard counts what the sound server holds
    };
    Q_DECLARE_FLAGS(DesktopServices, DesktopService)
    static constexpr DesktopServices allDesktopServices{0x1f};

    explicit MainWindow(DesktopServices desktop = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] MainViewController &view() { return *_view; }
    [[nodiscard]] SessionController &session() { return *_session; }
    [[nodiscard]] ListeningCoordinator &listening() { return *_listening; }
    // The listening commands every input of the window sends.
    [[nodiscard]] Transport &transport();
    [[nodiscard]] PlaylistEditor &editor() { return *_editor; }
    // Every change of the record the user makes, with the undo history.
    [[nodiscard]] RecordEditor &edits() { return *_edits; }
    [[nodiscard]] PlaylistTableController &table() { return *_table; }
    // The commands of the file list's context menu.
    [[nodiscard]] PlaylistEntryCommands &entryCommands() { return *_entryCommands; }
    [[nodiscard]] NoteEntryController &noteEntry() { return *_noteEntry; }
    [[nodiscard]] SideDocumentController &sideDocuments() { return *_sideDocuments; }
    [[nodiscard]] PdfWindows &pdfWindows() { return *_pdfWindows; }
    [[nodiscard]] CommandBar &commandBar() { return *_commandBar; }
    [[nodiscard]] PointerHider &pointerHider() { return *_pointerHider; }

    // Where questions and messages go: the window's own dialogs unless another prompter (a
    // scripted run's) is set; not owned.
    void setPrompter(Prompter *prompter);
    // The command with that object name ("playAction", "back1Action", …); null if none.
    [[nodiscard]] QAction *command(const QString &name) const;
    // Runs when the window has agreed to close; the default quits the application.
    void setQuitHandler(std::function<void()> handler) { _quit = std::move(handler); }
    // Shows the window above the others and asks for the keyboard (a minimized one comes back,
    // a maximized one stays so).
    void bringToFront();
    // The start-up restore of the last session, once the window is shown.
    void restoreLastSession();
    // For an end that cannot wait for answers (a signal, the desktop's logout): keeps what
    // the user typed, heard and added without asking anything (SessionController::
    // saveWithoutAsking). The window stays; quitting is the caller's.
    void endWithoutAsking();
    // Starts the desktop services that load libraries or take bus names: the game controllers,
    // the media controls and the sound server's latency. Runs once, half a second after the window first shows (or when
    // called before that).
    void startDesktopServices();
    // Null unless the window works with them.
    [[nodiscard]] MprisService *mediaControls() const { return _mediaControls; }
    [[nodiscard]] GameControllerInput *gameControllers() const { return _gameControllers; }
    // Where files handed over by the desktop (the media controls' OpenUri) go.
    void setFileOpener(std::function<void(const QStringList &paths)> opener) { _openFiles = std::move(opener); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void assembleParts(DesktopServices desktop);
    // Every change of the record goes through the record editor, whose history is the Edit
    // menu's Undo and Redo.
    void assembleEdits();
    void attachDesktop(DesktopServices desktop);
    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, const QList<QKeySequence> &keys,
                        std::function<void()> run);
    void buildMenus();
    // The PDF windows pass the Playback menu's keys on; they run the menu's commands here.
    void followListeningKeysOfPdfWindows();
    void buildCommandBar();
    // The transcript pane at the window's side, shown or hidden from the View menu.
    void buildTranscriptPane();
    // Files, folders and session files dropped on any part of the window.
    void acceptDrops();
    // What Export Notes… exports: the selected rows, or else the current entry.
    [[nodiscard]] QList<PlaylistEntryPtr> entriesToExport() const;
    void filterChanged(const QString &text);
    // The status bar says what the filter finds while there is one.
    void showFilterStatus();
    void showPreferences();
    void showSessionProperties();
    // The table's folder and age texts and the note field follow a changed prefix or unit.
    void refreshFolderTexts();
    void showAbout();
    void addMediaKeys();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void numberWindowMenu();
    void updateWindowTitle();
    void showLog();

    std::unique_ptr<WindowPrompter> _windowPrompter;
    Prompter *_prompter = nullptr;
    MainViewController *_view;
    SessionController *_session;
    RecordEditor *_edits;
    ListeningCoordinator *_listening;
    PlaylistEditor *_editor;
    PlaylistTableController *_table;
    FileManagerReveal *_fileManager;
    PlaylistEntryCommands *_entryCommands;
    NoteEntryController *_noteEntry;
    PdfWindows *_pdfWindows;
    SideDocumentController *_sideDocuments;
    NotesExporter *_notesExporter;
    QMetaObject::Connection _transcriptShownKeeper;
    SleepMonitor *_sleep;
    std::unique_ptr<PulseStreamVolume> _streamVolume;
    std::unique_ptr<PulseStreamLatency> _serverLatency;
    std::unique_ptr<DesktopDoNotDisturb> _doNotDisturb;
    std::unique_ptr<GameControllerSet> _gameControllerSet;
    GameControllerInput *_gameControllers = nullptr;
    std::unique_ptr<MprisBridge> _mprisBridge;
    MprisService *_mediaControls = nullptr;
    QPointer<AboutWindow> _about;
    std::function<void(const QStringList &)> _openFiles;
    bool _shownOnce = false;
    bool _desktopStarted = false;
    CommandBar *_commandBar = nullptr;
    PointerHider *_pointerHider;
    QMenu *_recentMenu = nullptr;
    QMenu *_windowMenu = nullptr;
    QMenu *_viewMenu = nullptr;
    QMenu *_playbackMenu = nullptr;
    bool _closeApproved = false;
    bool _closing = false;
    std::function<void()> _quit;
};

} // namespace listra

Q_DECLARE_OPERATORS_FOR_FLAGS(listra::MainWindow::DesktopServices)
