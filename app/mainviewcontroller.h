#pragma once

#include "app/listeningdisplay.h"
#include "model/sidedocument.h"

#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QImage;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace listra {

class ElidedLabel;
class InfoViewController;
class InterceptingTextField;
class NotifierView;
class NoteEntryController;
class PhraseCache;
class PlaylistTableController;
class PlaylistTableView;
class TimeSlider;
class TranscriptPane;
class TransportViewController;
class WaveformLoader;
class WaveformView;

// The content of the main window: lays out the transport and info panels, the current entry's
// name, digits, note field, time slider and waveform, and the file list, and shows the listening
// in them.
class MainViewController final : public QWidget, public ListeningDisplay {
    Q_OBJECT
public:
    explicit MainViewController(QWidget *parent = nullptr);
    ~MainViewController() override;

    // Not owned; set once while the window is put together.
    void setTable(PlaylistTableController *table);
    void setNoteEntry(NoteEntryController *noteEntry) { _noteEntry = noteEntry; }
    // The waveform's reading of a file finds its phrases for this cache too.
    void setPhraseCache(PhraseCache *phrases);

    // ListeningDisplay
    void showPosition(const PlaylistEntryPtr &entry, bool opened, double seconds) override;
    void refreshInfo(const PlaylistEntryPtr &entry, double seconds, std::optional<double> restLeft) override;
    void showEntry(const PlaylistEntryPtr &entry) override;
    void showWaveformOf(const PlaylistEntryPtr &loaded) override;
    void showPhrases(const PhraseList *phrases, double durationSeconds) override;
    void showTranscript(const std::shared_ptr<const Transcript> &transcript, const QString &audioPath) override;
    void showTrack(const PlaylistEntryPtr &entry, const std::shared_ptr<const LoadedTrack> &track) override;
    void followTranscript(double seconds, bool playing) override;
    void redrawTimeSlider() override;
    void showLoop(std::optional<LoopSpan> span) override;
    void markLoopWrap() override;
    // TransportDisplay
    void flash(const QString &imageName) override;
    void collapseFilesView() override;
    void rebuildTimeSliderMarkers() override;
    void showEntryMarkers(const PlaylistEntryPtr &entry) override;

    // The row of the entry's documents (null: none): the add button, then one button per
    // document titled with its tag.
    void rebuildSideStack(const PlaylistEntryPtr &entry);
    [[nodiscard]] QToolButton *sideStackAddButton() const { return _sideStackAddButton; }
    [[nodiscard]] const QList<QPushButton *> &sideDocumentButtons() const { return _sideDocumentButtons; }
    // The documents beyond the first few buttons, in a menu ("+9,990 more"); hidden when there
    // are none.
    [[nodiscard]] QToolButton *moreSideDocumentsButton() const { return _moreSideDocuments; }
    static constexpr qsizetype sideDocumentButtonCount = 8;

    void adaptToSize();
    void expandFilesView();
    void expandPressed();
    [[nodiscard]] bool filesViewExpanded() const { return _filesViewExpanded; }
    [[nodiscard]] QToolButton *expandButton() const { return _expandButton; }

    // The parts of the window, for the window's wiring, its menus and tests.
    [[nodiscard]] TransportViewController *transportViewController() const { return _transport; }
    [[nodiscard]] InfoViewController *infoViewController() const { return _info; }
    [[nodiscard]] PlaylistTableView *tableView() const { return _tableView; }
    [[nodiscard]] TimeSlider *timeSlider() const { return _timeSlider; }
    [[nodiscard]] InterceptingTextField *noteTextField() const { return _noteTextField; }
    [[nodiscard]] ElidedLabel *entryName() const { return _entryName; }
    // Under the name: "artist — album" from the tags, and the title of the chapter heard.
    [[nodiscard]] ElidedLabel *entryDetails() const { return _entryDetails; }
    [[nodiscard]] ElidedLabel *chapterText() const { return _chapterText; }
    // The cover beside the name; hidden while the file has none.
    [[nodiscard]] QLabel *coverView() const { return _coverView; }
    [[nodiscard]] QLabel *timeSinceZeroText() const { return _timeSinceZeroText; }
    [[nodiscard]] QLabel *timeRemainingText() const { return _timeRemainingText; }
    [[nodiscard]] WaveformView *waveformView() const { return _waveformView; }
    // The window puts it where it goes (a pane beside the content).
    [[nodiscard]] TranscriptPane *transcriptPane() const { return _transcriptPane; }
    [[nodiscard]] NotifierView *notifierView() const { return _notifierView; }

signals:
    void filesViewExpandedChanged(bool expanded);
    // What the user asked of the document row. They arrive from the event loop, never from
    // inside a button's own click or menu, so that the row may be rebuilt under them.
    void sideStackAddButtonPressed();
    void sideDocumentClicked(const SideDocument &document, Qt::KeyboardModifiers modifiers);
    void sideDocumentOpenRequested(const SideDocument &document);
    void sideDocumentRemoveRequested(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void fitDigitFonts();
    void showExpandButtonTip();
    void refreshWaveform();
    // The chapter heard at the position, under the name.
    void showChapterAt(double seconds);
    void showCover(const QImage &cover);
    [[nodiscard]] QPushButton *makeSideDocumentButton(const SideDocument &document);
    void fillMoreSideDocumentsMenu();

    PlaylistTableController *_table = nullptr;
    NoteEntryController *_noteEntry = nullptr;
    PlaylistEntryPtr _waveformEntry;
    bool _filesViewExpanded = false;
    std::optional<QSize> _previousSize;
    QTimer *_waveformResize = nullptr;

    TransportViewController *_transport = nullptr;
    InfoViewController *_info = nullptr;
    ElidedLabel *_entryName = nullptr;
    ElidedLabel *_entryDetails = nullptr;
    ElidedLabel *_chapterText = nullptr;
    QLabel *_coverView = nullptr;
    QWidget *_detailsRow = nullptr;
    std::shared_ptr<const LoadedTrack> _track;
    qsizetype _shownChapter = -1;
    QLabel *_timeSinceZeroText = nullptr;
    QLabel *_timeRemainingText = nullptr;
    InterceptingTextField *_noteTextField = nullptr;
    TimeSlider *_timeSlider = nullptr;
    WaveformView *_waveformView = nullptr;
    TranscriptPane *_transcriptPane = nullptr;
    WaveformLoader *_waveformLoader = nullptr;
    NotifierView *_notifierView = nullptr;
    QWidget *_sideStack = nullptr;
    QToolButton *_sideStackAddButton = nullptr;
    QList<QPushButton *> _sideDocumentButtons;
    QToolButton *_moreSideDocuments = nullptr;
    // The documents the menu holds: of the entry shown, beyond the buttons.
    QList<SideDocument> _moreDocuments;
    QWidget *_displayPanel = nullptr;
    QWidget *_filesView = nullptr;
    QHBoxLayout *_filesHeader = nullptr;
    QToolButton *_expandButton = nullptr;
    PlaylistTableView *_tableView = nullptr;
};

} // namespace listra
