#pragma once

#include "app/tablehost.h"
#include "controls/transportdelegate.h"
#include "model/logger.h"
#include "model/playlist.h"
#include "model/textnote.h"
#include "playback/playermanagerav.h"
#include "playback/playermanagerdelegate.h"

#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace listra {

class InfoViewController;
class InterceptingTextField;
class NotifierView;
class PlaylistTableController;
class PlaylistTableView;
class Scrubber;
class TimeSlider;
class TransportViewController;
class WaveformView;

// The hub of the main window: owns the open session, the player, the scrubber, the log and the
// 0.1 s ticker. Every change of the current entry goes through selectEntry; every tick records
// what was heard into the current entry and brings the displays up to date.
class MainViewController final : public QWidget,
                                 public PlayerManagerDelegate,
                                 public TransportDelegate,
                                 public TableHost {
    Q_OBJECT
public:
    explicit MainViewController(QWidget *parent = nullptr);
    ~MainViewController() override;

    // TransportDelegate and TableHost
    PlayerManagerAV &player() override { return _player; }
    Playlist &playlist() override { return *_playlist; }
    float volume() const override { return _volume; }
    void setVolume(float volume) override { _volume = volume; }
    void returnToPreviousEntry() override;
    void forgetPreviousEntry() override;
    void collapseFilesView() override;
    void updateDisplay() override;
    void saveState() override;
    void applyVolume() override;
    NotifierView *notifierView() override { return _notifierView; }
    RestTimer &restTimer() override;
    void rebuildTimeSliderMarkers() override;
    void showEntryMarkers(const PlaylistEntryPtr &entry) override;
    void turnOnDoNotDisturb() override;
    void selectEntry(qsizetype index) override;
    void saveSessionThen(std::function<void()> continuation) override;
    void clearSession() override;
    void loadSession(const QUrl &url) override;
    void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before, std::function<void()> then) override;
    bool confirm(const QString &message, const QString &informative, const QString &confirmTitle) override;
    void openInTextEdit(const QUrl &url) override;
    void revealInFileManager(const QString &path) override;
    void redrawTimeSlider() override;
    QWidget *window() override { return QWidget::window(); }

    // Session handling.
    void saveSessionAsThen(std::function<void()> continuation);
    // The same, with what runs instead of the continuation when the file could not be written
    // (the user has been told; the session stays changed).
    void saveSessionThen(std::function<void()> continuation, std::function<void()> failed);
    void saveSessionAsThen(std::function<void()> continuation, std::function<void()> failed);
    void saveSessionIfNamed();
    // How a session file that cannot be opened is reported.
    enum class LoadFailure { Dialog, StatusBar };
    bool loadSession(const QUrl &url, LoadFailure report);
    // Adds files or folders at the end and selects the first added one.
    void addAndSelectFirst(const QList<QUrl> &urls);
    void restoreLastSession();
    [[nodiscard]] const std::optional<QUrl> &sessionURL() const { return _sessionURL; }
    // Opens the session file the user chose (after saving the open one).
    void openSessionFile(const QUrl &url);

    // Quitting: settles and saves what must be saved, then runs `quit`; `stay` runs instead
    // when the user chose not to quit after all.
    void prepareToQuit(std::function<void()> quit, std::function<void()> stay = {});

    // The current entry and what the window shows of it.
    [[nodiscard]] qsizetype rowOfCurrentEntry() const;
    [[nodiscard]] std::optional<qsizetype> previousItem() const { return prevItem; }
    void handleEndOfFile();
    void updateWindowTitle();
    void adaptToSize();
    void refreshWaveform();
    void expandFilesView();
    [[nodiscard]] bool filesViewExpanded() const { return _filesViewExpanded; }
    void confirmNote();

    // The parts of the window, for the main window's layout, menus and tests.
    [[nodiscard]] TransportViewController *transportViewController() const { return _transport; }
    [[nodiscard]] InfoViewController *infoViewController() const { return _info; }
    [[nodiscard]] PlaylistTableController *tableController() const { return _table.get(); }
    [[nodiscard]] PlaylistTableView *tableView() const { return _tableView; }
    [[nodiscard]] TimeSlider *timeSlider() const { return _timeSlider; }
    [[nodiscard]] InterceptingTextField *noteTextField() const { return _noteTextField; }
    [[nodiscard]] QLabel *entryName() const { return _entryName; }
    [[nodiscard]] QLabel *timeSinceZeroText() const { return _timeSinceZeroText; }
    [[nodiscard]] QLabel *timeRemainingText() const { return _timeRemainingText; }
    [[nodiscard]] WaveformView *waveformView() const { return _waveformView; }
    [[nodiscard]] const TextNotePtr &currentNote() const { return _currentNote; }
    [[nodiscard]] Scrubber *scrubber() const { return _scrubber.get(); }
    [[nodiscard]] Logger &logger() { return _logger; }

    // Where messages that need no answer go (the main window's status bar).
    void setStatusBar(QStatusBar *bar) { _statusBar = bar; }
    // Scripted runs (tests, benchmarks): confirm() gives this answer without asking, messages
    // go to the status bar and stderr instead of a dialog, and file dialogs are Qt's own so
    // that they can be driven. None (the default) asks the user.
    void setConfirmationAnswer(std::optional<bool> answer) { _confirmationAnswer = answer; }
    // What a failed save at quit does without asking, for scripted runs.
    enum class QuitChoice { SaveAs, Discard, Cancel };
    void setQuitChoice(std::optional<QuitChoice> choice) { _quitChoice = choice; }

public slots:
    void updateElapsedTime(); // the tick
    void expandPressed();
    void logRequested();
    void openSession();
    void saveAsSession();
    void newSessionAction();
    void fileCloseAction();
    void openPressed();
    void addFolderPressed();
    void removeItems();
    void noteTextCompleted();
    void focusNoteField();

signals:
    void sessionChanged();
    void currentEntryChanged();
    void filesViewExpandedChanged(bool expanded);
    // A session file was opened or saved under this path (for the recent-sessions menu).
    void sessionFileUsed(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void disarmRestTimer();

private:
    void playerTimeDidChange() override { updateDisplay(); }
    void playerDidFinishPlaying() override { handleEndOfFile(); }
    void buildLayout();
    void refreshTable();
    void reportError(const QString &message);
    // Saves the session file; on failure tells the user and keeps `dirty`.
    bool writeSession(const QUrl &url, bool quietly = false);
    // A finished listening (a played date, the stretches heard) reaches the named session's
    // file soon after, not only when a file plays to its end or at quit.
    void scheduleSessionWrite();
    void showMissingLastSession(const QString &path);
    void setPlaylist(PlaylistPtr playlist);
    void applyRecordingCheckpoint();
    void applySystemVolume(float volume);
    void rebuildSideStack(const PlaylistEntryPtr &entry);
    void fitDigitFonts();
    void chooseFilesToAdd(int fileMode, const QString &title);
    void askHowToQuitAfterFailedSave(std::function<void()> quit, std::function<void()> stay);

    PlaylistPtr _playlist = std::make_shared<Playlist>();
    PlayerManagerAV _player;
    std::shared_ptr<Scrubber> _scrubber;
    QTimer _ticker;
    Logger _logger;
    std::optional<QUrl> _sessionURL;
    std::optional<qsizetype> prevItem;
    TextNotePtr _currentNote;
    float _volume = 0.5f;
    bool _filesViewExpanded = false;
    std::optional<QSize> previousSize;
    quint64 _waveformGeneration = 0;
    // Listening is written to the state file at every stop of the sound and every 30 s of it.
    bool _wasPlaying = false;
    int _ticksSinceCheckpoint = 0;
    std::optional<bool> _confirmationAnswer;
    std::optional<QuitChoice> _quitChoice;
    QString _lastSaveError;
    QTimer *_waveformResize = nullptr;
    QTimer *_sessionWrite = nullptr;
    struct RowCache {
        qsizetype row = -1;
        const PlaylistEntry *current = nullptr;
        const PlaylistEntry *found = nullptr;
        quint64 urlChanges = 0;
    };
    mutable RowCache _rowCache;

    TransportViewController *_transport = nullptr;
    InfoViewController *_info = nullptr;
    QLabel *_entryName = nullptr;
    QLabel *_timeSinceZeroText = nullptr;
    QLabel *_timeRemainingText = nullptr;
    InterceptingTextField *_noteTextField = nullptr;
    TimeSlider *_timeSlider = nullptr;
    WaveformView *_waveformView = nullptr;
    NotifierView *_notifierView = nullptr;
    QWidget *_sideStack = nullptr;
    QWidget *_displayPanel = nullptr;
    QWidget *_filesView = nullptr;
    QToolButton *_expandButton = nullptr;
    PlaylistTableView *_tableView = nullptr;
    std::unique_ptr<PlaylistTableController> _table;
    QPointer<QStatusBar> _statusBar;
};

} // namespace listra
