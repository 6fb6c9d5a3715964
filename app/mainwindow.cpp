/*
 * Builds the main window's parts, joins them to one another and adds the menus, command bar and
 * transcript pane around the central view. The constructor creates the parts, assembleParts()
 * hands them to each other, and the build steps that follow rely on what earlier ones left behind,
 * such as the View and Playback menus. Desktop services are made during assembly but started
 * shortly after the window is first shown. Changes to the session, the records or the filter come
 * back here as signals and are passed on to the table, the display and the status line. Closing
 * takes two passes, since the session may have to ask first.
 */
#include "app/mainwindow.h"

#include "app/aboutwindow.h"
#include "app/drillcomparer.h"
#include "app/environment.h"
#include "app/filterstatus.h"
#include "app/gamecontrollerset.h"
#include "app/keyhint.h"
#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/mprisbridge.h"
#include "app/noteentrycontroller.h"
#include "app/notesexporter.h"
#include "app/pdfwindows.h"
#include "app/playlisteditor.h"
#include "app/playlistentrycommands.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/playlisttableview.h"
#include "app/preferencessheet.h"
#include "app/recentsessions.h"
#include "app/recordeditor.h"
#include "app/sessioncontroller.h"
#include "app/sessionpropertiessheet.h"
#include "app/sidedocumentcontroller.h"
#include "app/windowdrops.h"
#include "app/windowprompter.h"
#include "common/problemlog.h"
#include "common/resourceloader.h"
#include "controls/commandbar.h"
#include "controls/filterfield.h"
#include "controls/pointerhider.h"
#include "controls/transcriptpane.h"
#include "controls/transport.h"
#include "controls/transportviewcontroller.h"
#include "model/applocations.h"
#include "model/playlist.h"
#include "platform/desktopdonotdisturb.h"
#include "platform/desktopopener.h"
#include "platform/filemanagerreveal.h"
#include "platform/gamecontrollerinput.h"
#include "platform/mprisservice.h"
#include "platform/pulsestreamlatency.h"
#include "platform/pulsestreamvolume.h"
#include "platform/sleepmonitor.h"
#include "playback/audiooutput.h"
#include "views/timeslider.h"
#include "waveform/waveformview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <utility>

// Provides loadApplicationResources(), which the constructor calls before it asks for the icon
// under ":/app/".
LISTRA_RESOURCE_LOADER(loadApplicationResources, app)

namespace listra {

namespace {
// Names under which QSettings keeps the window's choices from one run to the next. Changing one
// makes the value stored under the old name go unread, so the window falls back to its default:
// the built-in size, a visible command bar, a hidden transcript.
const QString geometryKey = QStringLiteral("mainWindowGeometry");
const QString commandBarKey = QStringLiteral("showCommandBar");
const QString transcriptKey = QStringLiteral("showTranscript");
}

// C++ initialises members in the order the class declares them, whatever the order written here.
// Several parts take references to earlier ones (the table needs the editor, which needs the
// session and the listening), so the declarations must keep this order too. Parts given the window
// as parent are deleted by Qt after the destructor's body has run.
MainWindow::MainWindow(DesktopServices desktop, QWidget *parent)
    : QMainWindow(parent), _windowPrompter(std::make_unique<WindowPrompter>(*this)), _view(new MainViewController(this)),
      _session(new SessionController(this)), _edits(new RecordEditor(this)),
      _listening(new ListeningCoordinator(*_session, this)),
      _editor(new PlaylistEditor(*_session, *_listening, this)),
      _table(new PlaylistTableController(*_editor, *_view->tableView(), *_edits, this)),
      _fileManager(new FileManagerReveal(this)),
      _entryCommands(new PlaylistEntryCommands(*_editor, *_table, *_edits, *_fileManager, this)),
      _noteEntry(new NoteEntryController(*_view->noteTextField(), _listening->transport(), *_edits, *_view, this)),
      _pdfWindows(new PdfWindows(this)),
      _sideDocuments(new SideDocumentController(*_session, *_fileManager, *_pdfWindows, this)),
      _notesExporter(new NotesExporter(this)),
      _sleep(new SleepMonitor(this)),
      _pointerHider(new PointerHider(*this, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    loadApplicationResources();
    setWindowIcon(QIcon(QStringLiteral(":/app/listra.svg")));
    setCentralWidget(_view);
    // The order from here on matters. The menus use the assembled parts; the PDF windows' keys are
    // read from the finished Playback menu; the command bar and the transcript pane add their
    // items to the View menu; and the drops look for text fields and panes that must already
    // exist.
    assembleParts(desktop);
    buildMenus();
    followListeningKeysOfPdfWindows();
    buildCommandBar();
    buildTranscriptPane();
    acceptDrops();
    connect(_session, &SessionController::sessionFileUsed, this, [](const QString &path) {
        RecentSessions::add(path);
    });
    connect(_session, &SessionController::sessionURLChanged, this, &MainWindow::updateWindowTitle);
    connect(_view, &MainViewController::filesViewExpandedChanged, this, [this] { numberWindowMenu(); });
    resize(1100, 760);
    // Comes after resize(), so that a first run, with nothing stored, keeps 1100 by 760:
    // restoreGeometry() changes nothing when given an empty array.
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
    updateWindowTitle();
}

// Gives the parts the pointers their constructors could not take, because the parts refer to each
// other in a circle: the listening needs the table, the table needs the editor, and the editor was
// built on the listening. Nothing is displayed until these links are made.
void MainWindow::assembleParts(DesktopServices desktop)
{
    // The window's own prompter is the default; setPrompter() may later put another in its place.
    setPrompter(_windowPrompter.get());
    _session->setListening(_listening);
    _listening->setDisplay(_view);
    _listening->setTable(_table);
    _listening->transport().setDisplay(_view);
    _view->transportViewController()->setTransport(&_listening->transport());
    _editor->setTable(_table);
    _view->setTable(_table);
    _view->setNoteEntry(_noteEntry);
    _view->setPhraseCache(&_listening->phraseCache());

    TimeSlider *slider = _view->timeSlider();
    slider->setPlayer(&_listening->player());
    // The slider gets functions rather than values: the scrubber is asked for afresh at each call,
    // so the slider never holds on to one that the listening has since replaced.
    slider->setScrubberSource([this] { return _listening->scrubber(); });
    slider->setDisplayRefresher([this] { _listening->updateDisplay(); });
    // A click on the waveform goes where a click on the slider above it would.
    connect(_view->waveformView(), &WaveformView::positionRequested, this, [this, slider](double fraction) {
        // Without a loaded entry there is nothing to seek in and the click is dropped. Otherwise
        // the fraction is scaled to the slider's range: 0.25 of a slider reaching 240 asks for
        // position 60.
        if (_listening->player().entry())
            _listening->player().setTime(fraction * slider->maxValue());
    });
    // A break measured across a sleep of the machine means nothing: the timer starts again.
    connect(_sleep, &SleepMonitor::sleepOrWake, _listening, [this] { _listening->restTimer().disarm(); });
    // Made only when a drill first records: with the preference off no input is ever opened.
    _listening->setRecorderMaker([this]() -> std::unique_ptr<RepetitionRecorder> {
        // The recorder reports failures through this function instead of knowing the listening
        // itself. The listening is a child of the window and is reached through it at the time of
        // the call.
        return std::make_unique<DrillComparer>(
            [this](const QString &reason) { _listening->repetitionNotRecorded(reason); });
    });

    // The view only reports what was asked of the document row; the document controller acts on
    // it. The view therefore needs no knowledge of sessions or files.
    connect(_view, &MainViewController::sideStackAddButtonPressed, _sideDocuments,
            &SideDocumentController::sideStackAddButtonPressed);
    connect(_view, &MainViewController::sideDocumentClicked, _sideDocuments, &SideDocumentController::buttonClicked);
    connect(_view, &MainViewController::sideDocumentOpenRequested, _sideDocuments,
            &SideDocumentController::openSideDocument);
    connect(_view, &MainViewController::sideDocumentRemoveRequested, _sideDocuments,
            &SideDocumentController::removeSideDocument);
    assembleEdits();
    attachDesktop(desktop);

    // The first drawing waits until display, table, prompter, edits and desktop services are in
    // place, since it goes through the parts joined above.
    _listening->updateDisplay();
    _view->adaptToSize();
    _table->setUpTable();
    _entryCommands->addActionsTo(*_view->tableView());
    connect(_table, &PlaylistTableController::sessionFileDropped, _session,
            [this](const QUrl &url) { _session->openSessionFile(url); });
}

void MainWindow::assembleEdits()
{
    // The history belongs to the session open; another one starts without one.
    _edits->setPlaylist(_session->playlistPtr());
    // The playlist pointer is fetched again inside the handler, because the one handed over above
    // belongs to the session that has just been replaced.
    connect(_session, &SessionController::playlistReplaced, _edits,
            [this] { _edits->setPlaylist(_session->playlistPtr()); });
    _listening->transport().setMarkEditor(_edits);
    _view->timeSlider()->setMarkEditor(_edits);
    _editor->setEdits(_edits);
    _sideDocuments->setEdits(_edits);
    // This is connected before the handler below. Qt calls slots in the order of connection, so
    // the listening has taken in a change before the folder texts are redrawn from it.
    connect(_edits, &RecordEditor::changed, _listening, &ListeningCoordinator::recordChanged);
    // The parts of a change are flags, so one change may carry several. The table and the display
    // are refreshed here just when the settings flag is among them; a change of other parts alone
    // is left to the listening.
    connect(_edits, &RecordEditor::changed, this, [this](const RecordEditor::Change &change) {
        if (change.parts & RecordEditor::Part::settings)
            refreshFolderTexts();
    });
    // The prompter is read when the message arrives, not now, so a prompter set later gets it.
    connect(_edits, &RecordEditor::notesNotWritten, this, [this](const QString &message) { _prompter->tell(message); });
}

// Makes the services whose flags are set and leaves the pointers of the others empty, which is
// what startDesktopServices() tests. With no flags given, the window works without volume,
// latency, do-not-disturb, controller or media control services. Making is kept apart from
// starting, which waits until the window is up.
void MainWindow::attachDesktop(DesktopServices desktop)
{
    // What the desktop's services and the sound output could not do goes to the activity log.
    ProblemLog::setWriter([listening = _listening](const QString &problem) {
        // The logger is used on the listening's own thread. A problem reported there is logged at
        // once; one from another thread, such as an audio callback, is copied and queued to it.
        // The writer holds a bare pointer, so the destructor has to remove it before the listening
        // is deleted.
        if (QThread::currentThread() == listening->thread())
            listening->logger().log(problem);
        else
            QMetaObject::invokeMethod(listening, [listening, problem] { listening->logger().log(problem); }, Qt::QueuedConnection);
    });
    Transport &transport = _listening->transport();
    if (desktop.testFlag(DesktopService::streamVolume)) {
        // Heard on libpulse's thread, taken on the window's.
        _streamVolume = std::make_unique<PulseStreamVolume>([listening = _listening](std::optional<float> level) {
            // The level is copied into the queued call, so nothing of libpulse's thread is touched
            // when it runs later. With the listening as context, Qt drops the call if the
            // listening is gone by then.
            QMetaObject::invokeMethod(listening, [listening, level] { listening->streamVolumeHeard(level); },
                                      Qt::QueuedConnection);
        });
        _listening->setStreamVolume(_streamVolume.get());
    }
    if (desktop.testFlag(DesktopService::serverLatency)) {
        // Heard on libpulse's thread; the output takes it from any thread.
        _serverLatency = std::make_unique<PulseStreamLatency>(
            [](std::optional<double> seconds) { AudioOutput::shared().reportServerLatency(seconds); });
    }
    if (desktop.testFlag(DesktopService::doNotDisturb)) {
        _doNotDisturb = std::make_unique<DesktopDoNotDisturb>(doNotDisturbFilePath());
        _listening->setDoNotDisturb(_doNotDisturb.get());
    }
    if (desktop.testFlag(DesktopService::gameControllers)) {
        // Made before the input is connected, since the handlers below use it without a check.
        _gameControllerSet = std::make_unique<GameControllerSet>(transport, *_view, *_session);
        _gameControllers = new GameControllerInput(this);
        // Sent from the controllers' own thread: they arrive here queued.
        connect(_gameControllers, &GameControllerInput::controllerPaired, this,
                [this] { _gameControllerSet->controllerPaired(); });
        connect(_gameControllers, &GameControllerInput::buttonPressed, this,
                [this](GamepadButton button) { _gameControllerSet->handleButton(button); });
    }
    if (desktop.testFlag(DesktopService::mediaControls)) {
        _mprisBridge = std::make_unique<MprisBridge>(*this, *_listening, transport);
        // The opener is looked up at each request, so it may be set after the window is built.
        // While there is none, a request to open a file does nothing.
        _mprisBridge->setFileOpener([this](const QString &path) {
            if (_openFiles)
                _openFiles({path});
        });
        _mediaControls = new MprisService(*_mprisBridge, this);
        // A jump is announced separately from the regular ticks, because a remote control that
        // reckons the position from the elapsed time cannot foresee it.
        connect(_listening, &ListeningCoordinator::positionJumped, _mediaControls, &MprisService::positionJumped);
        connect(_listening, &ListeningCoordinator::ticked, _mediaControls, &MprisService::refresh);
    }
}

void MainWindow::bringToFront()
{
    // showNormal() is kept for a minimised window, which show() would leave minimised. For one
    // that is not, show() keeps a maximised or full-screen state that showNormal() would undo.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Runs once however often it is called: std::exchange() sets the flag and returns its former
// value, so the second call leaves at the first line. Each service is tested because
// attachDesktop() may not have made it.
void MainWindow::startDesktopServices()
{
    if (std::exchange(_desktopStarted, true))
        return;
    if (_streamVolume)
        _streamVolume->start();
    if (_doNotDisturb)
        _doNotDisturb->putBackLeftOver();
    if (_serverLatency)
        _serverLatency->start();
    if (_gameControllers)
        _gameControllers->start();
    if (_mediaControls)
        _mediaControls->publish();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Loading libraries and taking bus names waits until the window is up.
    if (!std::exchange(_shownOnce, true))
        QTimer::singleShot(500, this, &MainWindow::startDesktopServices);
}

// Each part keeps its own pointer, so a new prompter has to be passed on here to reach them all; a
// part added later that asks questions or reports errors belongs in this list. The prompter is not
// owned and must outlive its use by the parts.
void MainWindow::setPrompter(Prompter *prompter)
{
    _prompter = prompter;
    _session->setPrompter(prompter);
    _listening->setPrompter(prompter);
    _editor->setPrompter(prompter);
    _entryCommands->setPrompter(prompter);
    _sideDocuments->setPrompter(prompter);
    _notesExporter->setPrompter(prompter);
}

void MainWindow::restoreLastSession()
{
    _session->restoreLastSession();
}

// The counterpart of closeEvent() for an end that leaves no time for questions. The typed note is
// taken over first, so that the save that follows includes it; the other way round the last words
// would be lost.
void MainWindow::endWithoutAsking()
{
    _noteEntry->keepTypedText();
    _session->saveWithoutAsking();
    QSettings().setValue(geometryKey, saveGeometry());
}

void MainWindow::updateWindowTitle()
{
    // A session with a file shows the file's name without its folder; one without a file shows the
    // program's name. The title is thus not left empty, which matters to the Window menu: it
    // leaves out windows without a title.
    if (const std::optional<QUrl> &url = _session->sessionURL())
        setWindowTitle(QFileInfo(url->toLocalFile()).fileName());
    else
        setWindowTitle(QStringLiteral("Listra"));
}

void MainWindow::showLog()
{
    // Failing to open the log is told to the user directly, since a line in that same log could
    // not be read either.
    if (const Status opened = openWithDesktop(QUrl::fromLocalFile(_listening->logger().filePath())); !opened)
        _prompter->tell(opened.errorMessage());
}

MainWindow::~MainWindow()
{
    // The pane is hidden as the window goes away; that is no choice of the user's.
    disconnect(_transcriptShownKeeper);
    // Do-not-disturb gives back what it took while the log still hears what could not be done.
    _doNotDisturb.reset();
    // The writer refers to the listening, which Qt deletes with the window's children once this
    // body has ended. A problem reported after that must not reach it.
    ProblemLog::setWriter({});
}

Transport &MainWindow::transport()
{
    return _listening->transport();
}

// Finds an action by its object name anywhere below the window, or returns null when there is
// none. The names given in the menu code are therefore an interface: renaming one breaks whoever
// asks for it.
QAction *MainWindow::command(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Makes an action that belongs to the window, puts it in the menu and returns it so that the
// caller can set a role or enable it. An empty key list gives a command reached through the menu
// alone. The object name has to be unique for command() to find the right one.
QAction *MainWindow::addCommand(QMenu *menu, const QString &name, const QString &text,
                                const QList<QKeySequence> &keys, std::function<void()> run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The signal carries a checked state that a plain command has no use for; the wrapper drops
    // it. The function is moved into the connection and lives as long as the action.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    // Shortcuts work even while the menu bar is hidden or native.
    addAction(action);
    return action;
}

// Builds the menu bar from left to right and keeps the menus that are filled or read later. The
// local pointers are captured by value in the commands; what they point to belongs to the window
// and so lives as long as the actions do.
void MainWindow::buildMenus()
{
    SessionController *session = _session;
    PlaylistEditor *editor = _editor;
    TransportViewController *panel = _view->transportViewController();
    Transport *transport = &_listening->transport();

    QMenu *file = menuBar()->addMenu(tr("&File"));
    addCommand(file, QStringLiteral("newSessionAction"), tr("&New Session"), {QKeySequence(Qt::CTRL | Qt::Key_N)},
               [session] { session->newSessionAction(); });
    addCommand(file, QStringLiteral("openSessionAction"), tr("&Open Session…"), {QKeySequence(Qt::CTRL | Qt::Key_O)},
               [session] { session->openSession(); });
    _recentMenu = file->addMenu(tr("Open &Recent"));
    // Filled again each time it opens, as sessions are used while the window is up. The call below
    // fills it once beforehand, so that it does not start out empty.
    connect(_recentMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildRecentMenu);
    rebuildRecentMenu();
    file->addSeparator();
    addCommand(file, QStringLiteral("addFilesAction"), tr("&Add Files…"), {QKeySequence(Qt::CTRL | Qt::Key_I)},
               [editor] { editor->openPressed(); });
    addCommand(file, QStringLiteral("addFolderAction"), tr("Add &Folder…"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)}, [editor] { editor->addFolderPressed(); });
    QAction *remove = addCommand(file, QStringLiteral("removeItemsAction"), tr("&Remove Items…"),
                                 {QKeySequence(Qt::Key_Delete)}, [editor] { editor->removeItems(); });
    // Only selected rows can be removed.
    const auto updateRemove = [remove, editor] { remove->setEnabled(editor->canRemoveItems()); };
    // The selection model belongs to the model the view has now. Giving the view another model
    // would replace it, and this connection would no longer hear of selections, so the table must
    // have its model before the menus are built.
    connect(_view->tableView()->selectionModel(), &QItemSelectionModel::selectionChanged, remove, updateRemove);
    // When a model is reset, Qt's selection model drops its rows without sending selectionChanged.
    // Without this the command would stay enabled with nothing selected.
    connect(&_table->model(), &QAbstractItemModel::modelReset, remove, updateRemove);
    connect(&_table->model(), &QAbstractItemModel::rowsRemoved, remove, updateRemove);
    updateRemove();
    QAction *exportNotes = addCommand(file, QStringLiteral("exportNotesAction"), tr("&Export Notes…"), {},
                                      [this] { _notesExporter->exportNotes(entriesToExport()); });
    // Checking when the menu opens is enough here, unlike for Remove Items: this command has no
    // key that could run it while the menu is closed.
    connect(file, &QMenu::aboutToShow, exportNotes, [this, exportNotes] {
        exportNotes->setEnabled(!entriesToExport().isEmpty());
    });
    file->addSeparator();
    addCommand(file, QStringLiteral("saveAsSessionAction"), tr("Save Session &As…"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [session] { session->saveAsSession(); });
    addCommand(file, QStringLiteral("closeSessionAction"), tr("&Close Session"), {QKeySequence(Qt::CTRL | Qt::Key_W)},
               [session] { session->fileCloseAction(); });
    file->addSeparator();
    addCommand(file, QStringLiteral("sessionPropertiesAction"), tr("Session &Properties…"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}, [this] { showSessionProperties(); });
    file->addSeparator();
    // Quitting closes the window, so it goes through closeEvent() with its questions just as the
    // window's own close button does.
    QAction *quit = addCommand(file, QStringLiteral("quitAction"), tr("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)},
                               [this] { close(); });
    // On macOS the role moves the item to the application menu; the same goes for Preferences and
    // About below.
    quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    // The items name what they undo and redo ("Undo Clear Times").
    QAction *undo = _edits->history().createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("undoAction"));
    QAction *redo = _edits->history().createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("redoAction"));
    // The undo history makes these two actions itself, so addCommand() cannot be used and its
    // steps are repeated here: key, context, menu, and the window, so that the keys work with the
    // menu bar hidden.
    for (const auto &[action, key] : {std::pair{undo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
                                      std::pair{redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        edit->addAction(action);
        addAction(action);
    }
    edit->addSeparator();
    addCommand(edit, QStringLiteral("filterAction"), tr("&Filter Titles"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
               [this] { _commandBar->focusFilterField(); });
    edit->addSeparator();
    QAction *preferences = addCommand(edit, QStringLiteral("preferencesAction"), tr("&Preferences…"),
                                      {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, [this] { showPreferences(); });
    preferences->setMenuRole(QAction::PreferencesRole);

    // Left empty here and added now to keep its place between Edit and Playback. buildCommandBar()
    // and buildTranscriptPane() put in their items.
    _viewMenu = menuBar()->addMenu(tr("&View"));

    QMenu *playback = menuBar()->addMenu(tr("&Playback"));
    // Kept because followListeningKeysOfPdfWindows() reads its keys and runs its actions.
    _playbackMenu = playback;
    addCommand(playback, QStringLiteral("playPauseAction"), tr("Play or Pause"), {QKeySequence(Qt::Key_Space)},
               [transport] { transport->playOrPause(); });
    struct Command {
        const char *name;
        TransportCommand command;
        QList<QKeySequence> keys;
        QList<QKeySequence> alsoBy = {}; // keys of another command that does this one too
    };
    const QKeySequence space(Qt::Key_Space);
    // The order is the order in the menu. Space is listed for Play and Pause as a hint alone,
    // because it is already the key of Play or Pause: when two enabled actions in a window share a
    // shortcut, Qt calls it ambiguous and triggers neither.
    const Command commands[] = {
        {"playAction", TransportCommand::play, {}, {space}},
        {"pauseAction", TransportCommand::pause, {}, {space}},
        {"back1Action", TransportCommand::back1, {QKeySequence(Qt::Key_Left)}},
        {"back3Action", TransportCommand::back3, {QKeySequence(Qt::SHIFT | Qt::Key_Left)}},
        {"fwd1Action", TransportCommand::fwd1, {QKeySequence(Qt::Key_Right)}},
        {"previewAction", TransportCommand::preview, {QKeySequence(Qt::Key_P)}},
        {"resetAction", TransportCommand::reset, {QKeySequence(Qt::Key_R)}},
        {"zeroAction", TransportCommand::zero, {QKeySequence(Qt::Key_Z)}},
        {"volumeUpAction", TransportCommand::volumeUp, {QKeySequence(Qt::Key_Up)}},
        {"volumeDownAction", TransportCommand::volumeDown, {QKeySequence(Qt::Key_Down)}},
        {"fasterAction", TransportCommand::faster, {QKeySequence(Qt::Key_BracketRight)}},
        {"slowerAction", TransportCommand::slower, {QKeySequence(Qt::Key_BracketLeft)}},
        {"phraseStartAction", TransportCommand::phraseStart, {QKeySequence(Qt::CTRL | Qt::Key_Left)}},
        {"nextPhraseAction", TransportCommand::nextPhrase, {QKeySequence(Qt::CTRL | Qt::Key_Right)}},
        {"loopAction", TransportCommand::loop, {QKeySequence(Qt::Key_L)}},
        {"loopPhraseAction", TransportCommand::loopPhrase, {QKeySequence(Qt::SHIFT | Qt::Key_L)}},
        {"drillAction", TransportCommand::drill, {QKeySequence(Qt::Key_D)}},
        {"previousChapterAction", TransportCommand::previousChapter, {QKeySequence(Qt::CTRL | Qt::Key_Up)}},
        {"nextChapterAction", TransportCommand::nextChapter, {QKeySequence(Qt::CTRL | Qt::Key_Down)}},
    };
    for (const Command &command : commands) {
        // The panel's own action, so menu, shortcut and button are one command.
        QAction *action = panel->action(command.command);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcuts(command.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The buttons' tool tips tell the keys, so that the mouse teaches the keyboard.
        action->setToolTip(nameWithKeyHint(transportCommandName(command.command), command.keys + command.alsoBy));
        playback->addAction(action);
        addAction(action);
        // These commands end their groups: Play and Pause, then the steps, then Preview to Zero,
        // the volume, the speed, the phrases with loop and drill, and the chapters. Moving a row
        // in the table above may call for a change here.
        if (command.command == TransportCommand::pause || command.command == TransportCommand::fwd1
            || command.command == TransportCommand::zero || command.command == TransportCommand::volumeDown
            || command.command == TransportCommand::slower || command.command == TransportCommand::drill
            || command.command == TransportCommand::nextChapter)
            playback->addSeparator();
    }
    // The panel's note button gets the hint but not the key. N belongs to the Playback menu's own
    // note action, added further down, and setting it on both would make it ambiguous.
    panel->action(TransportCommand::note)
        ->setToolTip(nameWithKeyHint(transportCommandName(TransportCommand::note), {QKeySequence(Qt::Key_N)}));
    panel->volumeSlider()->setToolTip(
        nameWithKeyHint(tr("Volume"), {QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down)}));
    panel->rateSlider()->setToolTip(nameWithKeyHint(
        tr("Speed, 45 being normal"),
        {QKeySequence(Qt::Key_BracketRight), QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::ALT | Qt::Key_BracketRight)}));
    // Faster or slower with Alt held: the key combination itself says so, whatever the window
    // system reports about the modifier state by the time the command runs.
    addCommand(playback, QStringLiteral("normalSpeedAction"), tr("Normal Speed"),
               {QKeySequence(Qt::ALT | Qt::Key_BracketRight), QKeySequence(Qt::ALT | Qt::Key_BracketLeft)},
               [transport] { transport->normalSpeed(); });
    addCommand(playback, QStringLiteral("noteAction"), tr("&Note"), {QKeySequence(Qt::Key_N)},
               [this] { _noteEntry->focusNoteField(); });
    // Added to the window and not to this menu, so the media keys are also not among those the PDF
    // windows pass on.
    addMediaKeys();

    _windowMenu = menuBar()->addMenu(tr("&Window"));
    connect(_windowMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);
    // Filled now as well as on opening, so that its shortcuts exist before the user has opened the
    // menu for the first time.
    rebuildWindowMenu();

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    addCommand(help, QStringLiteral("showLogAction"), tr("Show &Log"), {QKeySequence(Qt::CTRL | Qt::Key_L)},
               [this] { showLog(); });
    QAction *about = addCommand(help, QStringLiteral("aboutAction"), tr("&About Listra"), {}, [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);
}

// The shortcuts hold for the main window alone, so a PDF window in front would swallow them. It is
// given the list of keys, reports the ones pressed, and the matching Playback action is triggered
// here. The Playback menu must be complete by then.
void MainWindow::followListeningKeysOfPdfWindows()
{
    // The Playback menu's keys but Up and Down, which scroll a document.
    QList<QKeySequence> keys;
    for (QAction *action : _playbackMenu->actions()) {
        // Separators are actions too, but have no shortcuts and add nothing. A key found twice is
        // listed once.
        for (const QKeySequence &key : action->shortcuts()) {
            if (key != QKeySequence(Qt::Key_Up) && key != QKeySequence(Qt::Key_Down) && !keys.contains(key))
                keys.append(key);
        }
    }
    _pdfWindows->setListeningKeys(keys);
    connect(_pdfWindows, &PdfWindows::listeningKeyPressed, this, [this](const QKeySequence &key) {
        // The first enabled action with the key runs and ends the search. Left, for example, finds
        // back1Action and triggers it; when the action is disabled the loop goes on and, with no
        // other match, the key does nothing.
        for (QAction *action : _playbackMenu->actions()) {
            if (!action->shortcuts().contains(key) || !action->isEnabled())
                continue;
            // A note is typed here: the window comes forward for it.
            if (action->objectName() == QLatin1String("noteAction")) {
                raise();
                activateWindow();
            }
            action->trigger();
            return;
        }
    });
}

void MainWindow::buildCommandBar()
{
    TransportViewController *panel = _view->transportViewController();
    QList<QAction *> commands;
    // The bar shows the same action objects as the menu and the panel, so a command disabled or
    // renamed in one place changes in the others without further work.
    for (TransportCommand command : {TransportCommand::back1, TransportCommand::reset, TransportCommand::fwd1,
                                     TransportCommand::play, TransportCommand::pause, TransportCommand::preview,
                                     TransportCommand::zero, TransportCommand::loop, TransportCommand::drill})
        commands.append(panel->action(command));
    _commandBar = new CommandBar(commands, this);
    addToolBar(Qt::TopToolBarArea, _commandBar);
    _commandBar->setVisible(QSettings().value(commandBarKey, true).toBool());
    QAction *show = _commandBar->toggleViewAction();
    _viewMenu->addAction(show);
    // Listens to triggered, not toggled: the choice is stored when the user makes it, and not when
    // code shows the bar or the bar goes away together with the window.
    connect(show, &QAction::triggered, this, [this](bool shown) {
        QSettings().setValue(commandBarKey, shown);
        // The list is never narrowed by a filter the window does not show.
        if (!shown)
            _commandBar->filterField()->clear();
    });
    connect(_commandBar, &CommandBar::filterChanged, this, &MainWindow::filterChanged);
    // A text field takes letters and Space as text. Once the focus is back on the view, such keys
    // reach the shortcuts again.
    connect(_commandBar, &CommandBar::keysReturned, _view, [this] { _view->setFocus(Qt::OtherFocusReason); });
    connect(panel, &TransportViewController::keysReturned, _view, [this] { _view->setFocus(Qt::OtherFocusReason); });
    // Another session brings its own filter (none, when it was just opened).
    connect(_session, &SessionController::playlistReplaced, this, [this] {
        // The field is filled here, not typed in. Blocking its signals keeps the new text from
        // being handled as a filter the user entered; as no signal then follows, the status is
        // brought up to date by hand.
        const QSignalBlocker quiet(_commandBar->filterField());
        _commandBar->filterField()->setText(_session->playlist().filterText());
        showFilterStatus();
    });
    // Entries added or removed under a filter change what it finds.
    for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        // The two signals have the same signature, which lets one loop connect both; modelReset
        // has another and gets its own connection below. Without a filter there is no status to
        // correct, so the handler does nothing.
        connect(&_table->model(), rowsChanged, this, [this] {
            if (!_session->playlist().filterText().isEmpty())
                showFilterStatus();
        });
    }
    connect(&_table->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!_session->playlist().filterText().isEmpty())
            showFilterStatus();
    });
}

// Watches the text fields and panes that exist at the time of the call. One made later is not
// covered and needs its own watch(), which is why the constructor calls this last among the build
// steps.
void MainWindow::acceptDrops()
{
    auto *drops = new WindowDrops(*this, [this](const DroppedFiles &dropped) { _editor->addDropped(dropped); }, this);
    // The text fields would take a dropped file's path as text, and a floating pane is a window
    // of its own.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        drops->watch(*field);
    for (QDockWidget *pane : findChildren<QDockWidget *>())
        drops->watch(*pane);
}

// Puts the view's transcript pane into a dock at the right. The dock becomes the pane's parent and
// so its owner, while the view keeps a pointer to it and goes on filling it.
void MainWindow::buildTranscriptPane()
{
    auto *dock = new QDockWidget(tr("Transcript"), this);
    dock->setObjectName(QStringLiteral("transcriptDock"));
    TranscriptPane *pane = _view->transcriptPane();
    dock->setWidget(pane);
    // Moving a widget to a new parent can leave it hidden, and the dock would then open empty.
    // Whether the pane is seen is decided by the dock's visibility below.
    pane->show();
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {340}, Qt::Horizontal);
    // Set before the connection that stores the choice, so restoring it does not write it back.
    // With nothing stored the pane starts hidden.
    dock->setVisible(QSettings().value(transcriptKey, false).toBool());
    QAction *show = dock->toggleViewAction();
    show->setObjectName(QStringLiteral("showTranscriptAction"));
    show->setText(tr("Show &Transcript"));
    _viewMenu->addAction(show);
    // Remembered however the user shows or hides it: the menu, the pane's own close button.
    _transcriptShownKeeper = connect(show, &QAction::toggled, this, [](bool shown) { QSettings().setValue(transcriptKey, shown); });
    // A cue clicked goes where a click on the time slider would.
    connect(pane, &TranscriptPane::cueChosen, this, [this](double seconds) {
        // The text may be on show while no entry is loaded in the player; a click then has nowhere
        // to go.
        if (_listening->player().entry())
            _listening->player().setTime(seconds);
    });
}

// Returns the entries of the selected rows, or the current entry when the selection yields none,
// or an empty list, on which the menu item is disabled. The fallback does not look at the filter,
// so a current entry that the filter hides is still exported.
QList<PlaylistEntryPtr> MainWindow::entriesToExport() const
{
    const QList<PlaylistEntryPtr> &filtered = _session->playlist().filteredItems();
    QList<PlaylistEntryPtr> entries;
    // Rows count within the filtered list, not the whole playlist. A number beyond it is passed
    // over: with three entries showing, rows 1 and 5 give the second entry and nothing else.
    for (const qsizetype row : _table->selectedRows()) {
        if (row >= 0 && row < filtered.size())
            entries.append(filtered[row]);
    }
    if (entries.isEmpty() && _session->playlist().currentEntry())
        entries.append(_session->playlist().currentEntry());
    return entries;
}

void MainWindow::filterChanged(const QString &text)
{
    // Selected rows are kept by number across a refresh; under another filter those numbers
    // name other entries, which would then look current or play next.
    _table->clearSelection();
    // The playlist must have the new text before the table is read again from it, and the status
    // counts what the filter then finds.
    _session->playlist().setFilterText(text);
    _table->refreshTable();
    showFilterStatus();
}

void MainWindow::showFilterStatus()
{
    const Playlist &list = _session->playlist();
    const QString &filter = list.filterText();
    // An empty text takes the filter's line off the status, leaving other lasting states to
    // themselves. With 7 of 120 entries found, the status text is made from 7, 120 and the filter
    // itself.
    _prompter->showLastingStatus(StatusLine::State::filter,
                                 filter.isEmpty() ? QString()
                                                  : filterStatusText(list.filteredItems().size(), list.items().size(), filter));
}

void MainWindow::showPreferences()
{
    // Made on the heap with the window as parent, because the sheet stays open after this function
    // has returned. Its two signals take effect while it is still showing.
    auto *sheet = new PreferencesSheet(*_prompter, this);
    connect(sheet, &PreferencesSheet::directoryPrefixChanged, this, &MainWindow::refreshFolderTexts);
    connect(sheet, &PreferencesSheet::levelByReplayGainChanged, _listening, &ListeningCoordinator::applyLevel);
    sheet->open();
}

void MainWindow::showSessionProperties()
{
    auto *sheet = new SessionPropertiesSheet(*_session, *_edits, *_prompter, this);
    sheet->open();
}

// Used for a changed folder preference and for changed session settings alike, since the table and
// the display both show text that depends on them.
void MainWindow::refreshFolderTexts()
{
    _table->refreshTable();
    // The note field shows the folder while there is no note.
    _listening->updateDisplay();
}

void MainWindow::addMediaKeys()
{
    // The keyboard's media keys reach the window where no desktop daemon takes them first: they
    // do what the desktop's media controls do, Play being Play or Pause as on most keyboards.
    Transport *transport = &_listening->transport();
    ListeningCoordinator *listening = _listening;
    // A function of its own rather than the transport's pause alone, because the Pause and Stop
    // keys may arrive while nothing is playing.
    const auto pauseSounding = [transport, listening] {
        // Pausing what is paused would step back another second each time.
        if (listening->player().isPlaying())
            transport->pause();
    };
    const struct {
        const char *name;
        QList<Qt::Key> keys;
        std::function<void()> run;
    } keys[] = {
        {"mediaPlayAction", {Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause}, [transport] { transport->playOrPause(); }},
        {"mediaPauseAction", {Qt::Key_MediaPause, Qt::Key_MediaStop}, pauseSounding},
        {"mediaNextAction", {Qt::Key_MediaNext}, [listening] {
             if (const std::optional<qsizetype> row = listening->nextRow())
                 listening->selectRow(*row);
         }},
        {"mediaPreviousAction", {Qt::Key_MediaPrevious}, [listening] {
             if (const std::optional<qsizetype> row = listening->previousRow())
                 listening->selectRow(*row);
         }},
    };
    // These actions have no text and stand in no menu. Being added to the window is what makes
    // their shortcuts work.
    for (const auto &key : keys) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(key.name));
        QList<QKeySequence> sequences;
        for (Qt::Key k : key.keys)
            sequences.append(QKeySequence(k));
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
        // The connection copies the function, so it stays valid after the local table is gone.
        connect(action, &QAction::triggered, this, key.run);
        addAction(action);
    }
}

void MainWindow::showAbout()
{
    // An ordinary window beside the main one, which goes on working; asked again, it comes forward.
    if (!_about) {
        // Made on first use and kept, so asking again brings the same window forward instead of
        // opening a second.
        _about = new AboutWindow(this);
        _about->setWindowModality(Qt::NonModal);
    }
    _about->show();
    _about->raise();
    _about->activateWindow();
}

void MainWindow::rebuildRecentMenu()
{
    // Clearing deletes the actions the menu made for itself, along with their connections, so
    // nothing piles up from one opening to the next.
    _recentMenu->clear();
    const QStringList paths = RecentSessions::paths();
    for (const QString &path : paths) {
        QAction *open = _recentMenu->addAction(QFileInfo(path).fileName());
        // The item shows the file name alone, and sessions in different folders may share one; the
        // full path tells them apart.
        open->setToolTip(path);
        open->setStatusTip(path);
        // The path is captured by value, because the list it comes from is local to this function.
        connect(open, &QAction::triggered, this, [this, path] {
            _session->openSessionFile(QUrl::fromLocalFile(path));
        });
    }
    if (!paths.isEmpty())
        _recentMenu->addSeparator();
    QAction *clear = _recentMenu->addAction(tr("Clear Menu"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [] { RecentSessions::clear(); });
}

// Lists the program's windows anew, since windows come and go between two openings. The check
// marks are also read afresh here: the file list's from the view, and the window's by comparing
// each with this one.
void MainWindow::rebuildWindowMenu()
{
    _windowMenu->clear();
    QAction *minimize = _windowMenu->addAction(tr("Minimize"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, this, &QWidget::showMinimized);
    QAction *expand = _windowMenu->addAction(tr("Expand File List"));
    expand->setCheckable(true);
    expand->setChecked(_view->filesViewExpanded());
    connect(expand, &QAction::triggered, _view, &MainViewController::expandPressed);
    _windowMenu->addSeparator();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // An open menu is a top-level widget in Qt and would otherwise be listed. Untitled windows
        // are left out, as their items would have no text.
        if (!top->isWindow() || top->windowTitle().isEmpty() || qobject_cast<QMenu *>(top))
            continue;
        QAction *raise = _windowMenu->addAction(top->windowTitle());
        // The data marks the item as a window: numberWindowMenu() numbers the items that carry
        // data and passes over Minimize, Expand File List and the separator.
        raise->setData(QVariant::fromValue(static_cast<QObject *>(top)));
        raise->setCheckable(true);
        raise->setChecked(top == this);
        // The window itself is the context of the connection. If it is destroyed while the menu
        // still holds its item, Qt removes the connection and the item does nothing instead of
        // reaching a deleted window.
        connect(raise, &QAction::triggered, top, [top] {
            top->showNormal();
            top->raise();
            top->activateWindow();
        });
    }
    numberWindowMenu();
}

void MainWindow::numberWindowMenu()
{
    // The window items get Ctrl+0, Ctrl+1, … in menu order.
    int k = 0;
    for (QAction *item : _windowMenu->actions()) {
        if (!item->data().isValid())
            continue;
        // There are ten digits to give out. With twelve windows the first ten get Ctrl+0 to Ctrl+9
        // and the last two have no shortcut.
        if (k <= 9)
            item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(k)));
        ++k;
    }
}

// Runs twice for one closing. The first pass refuses the event and lets the session ask what it
// must; if that ends in consent, close() is called again, and the second pass finds _closeApproved
// set and lets the window go.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (_closeApproved) {
        // Stored when the closing is certain, so that a cancelled one writes nothing.
        QSettings().setValue(geometryKey, saveGeometry());
        event->accept();
        // The function is optional; without one the window just closes.
        if (_quit)
            _quit();
        return;
    }
    event->ignore();
    // The questions may still be open when the user asks to close again. The second request is
    // refused like the first, but does not start another round of them.
    if (_closing)
        return;
    _closing = true;
    // Ctrl+Q while typing a note: the text is the user's too.
    _noteEntry->keepTypedText();
    // Takes one function for consent and one for refusal, either of which may be called after this
    // event has ended. Refusal clears _closing, without which the window could not be closed any
    // more.
    _session->prepareToQuit(
        [this] {
            // Must be set before the queued close() arrives, or that event would be refused as
            // well.
            _closeApproved = true;
            // Inside a close event a second close() is ignored: it comes back from the loop.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        },
        [this] { _closing = false; });
}

} // namespace listra
