/*
 * Builds the main view's widgets and passes on to them what the listening reports. Calls such as
 * showPosition, showTrack and showLoop push state down into the labels, slider, waveform and
 * panes, while clicks on side documents and on the expand button go out as signals. The view
 * remembers the loaded entry, the shown chapter and the documents beyond the row of buttons, so
 * that a resize, a tick or an opened menu can work from them without asking again. buildLayout
 * must come first in the constructor, since the waveform loader and the notifier's install need
 * the widgets it makes.
 */
#include "app/mainviewcontroller.h"

#include "app/interceptingtextfield.h"
#include "app/noteentrycontroller.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttableview.h"
#include "controls/notifierview.h"
#include "controls/transcriptpane.h"
#include "controls/transportviewcontroller.h"
#include "model/formattime.h"
#include "model/marknavigation.h"
#include "views/elidedlabel.h"
#include "views/fittingfont.h"
#include "views/infoviewcontroller.h"
#include "views/timeslider.h"
#include "waveform/waveformloader.h"
#include "waveform/waveformview.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace listra {

namespace {

// At the window's smallest the numbers still read and the waveform still shows its shape.
constexpr int minimumDigitsWidth = 70;
// Both minimums are needed because the number labels ignore their size hints: without a floor the
// layout could squeeze them to nothing.
constexpr int minimumDigitsHeight = 64;
constexpr int minimumWaveformHeight = 48;
constexpr int digitsGap = 16;
// The cover beside the name is as tall as the name and the line under it.
constexpr int coverSide = 48;

} // namespace

// The order matters: the loader takes the waveform view by reference and the notifier is installed
// at the end, and both widgets exist only after buildLayout. The transcript pane is a child of
// this view but is not put in the root layout, and it starts hidden.
MainViewController::MainViewController(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    buildLayout();
    _waveformLoader = new WaveformLoader(*_waveformView, this);
    _transcriptPane = new TranscriptPane(this);
    _transcriptPane->hide();
    _notifierView->install();
}

MainViewController::~MainViewController() = default;

// Creates the widgets from top to bottom and parents them to their panel, so Qt's parent ownership
// deletes them with the view. The display panel and the files view are separate widgets, which
// lets expandFilesView hide the whole upper half with one call.
void MainViewController::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    // Above: the controls, the two large numbers and the info panel side by side. Under them,
    // across the whole width, what follows the file through time: its name, the note field,
    // the timeline and the waveform, so that a long file keeps as many points as the window has.
    _displayPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(_displayPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(4);

    auto *top = new QHBoxLayout;
    _transport = new TransportViewController(_displayPanel);
    top->addWidget(_transport, 0, Qt::AlignVCenter);
    _timeSinceZeroText = new QLabel(_displayPanel);
    _timeRemainingText = new QLabel(_displayPanel);
    for (QLabel *label : {_timeSinceZeroText, _timeRemainingText}) {
        // The font follows the label's size, so the size must not follow the font.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label->setMinimumSize(minimumDigitsWidth, minimumDigitsHeight);
        // Both labels are watched, but eventFilter acts on the first one only; the equal stretch
        // of 1 given below keeps the two about equally wide, so one measurement serves both.
        label->installEventFilter(this);
    }
    // In a wide window the two numbers stay together in the middle, read as one pair.
    _timeSinceZeroText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _timeRemainingText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(_timeSinceZeroText, 1);
    top->addSpacing(digitsGap);
    top->addWidget(_timeRemainingText, 1);
    _timeSinceZeroText->setToolTip(tr("Time since the last zero"));
    _timeRemainingText->setToolTip(tr("Time from the last zero to the end"));
    _info = new InfoViewController(_displayPanel);
    top->addSpacing(8);
    top->addWidget(_info, 0, Qt::AlignVCenter);
    panel->addLayout(top);

    // The name, with what the file's tags say under it and its cover picture beside both.
    auto *heading = new QWidget(_displayPanel);
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(8);
    _coverView = new QLabel(heading);
    _coverView->setObjectName(QStringLiteral("coverView"));
    _coverView->setFixedSize(coverSide, coverSide);
    _coverView->setAlignment(Qt::AlignCenter);
    // Hidden widgets take no room in a layout, so without a cover the name starts at the left
    // edge.
    _coverView->hide();
    headingRow->addWidget(_coverView);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    _entryName = new ElidedLabel(heading);
    _entryName->setObjectName(QStringLiteral("entryName"));
    QFont nameFont = _entryName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    _entryName->setFont(nameFont);
    names->addWidget(_entryName);
    // A row of its own, away while it has nothing to say.
    _detailsRow = new QWidget(heading);
    auto *details = new QHBoxLayout(_detailsRow);
    details->setContentsMargins(0, 0, 0, 0);
    _entryDetails = new ElidedLabel(_detailsRow);
    _entryDetails->setObjectName(QStringLiteral("entryDetails"));
    _chapterText = new ElidedLabel(_detailsRow);
    _chapterText->setObjectName(QStringLiteral("chapterText"));
    _chapterText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (ElidedLabel *label : {_entryDetails, _chapterText})
        label->setForegroundRole(QPalette::PlaceholderText);
    details->addWidget(_entryDetails, 1);
    details->addWidget(_chapterText, 1);
    // showChapterAt shows the row again once either of its two labels has text.
    _detailsRow->hide();
    names->addWidget(_detailsRow);
    headingRow->addLayout(names, 1);
    panel->addWidget(heading);

    _noteTextField = new InterceptingTextField(_displayPanel);
    _noteTextField->setObjectName(QStringLiteral("noteTextField"));
    _noteTextField->setPlaceholderText(QString());
    panel->addWidget(_noteTextField);

    _timeSlider = new TimeSlider(_displayPanel);
    _timeSlider->setMinimumHeight(34);
    panel->addWidget(_timeSlider);

    _waveformView = new WaveformView(_displayPanel);
    _waveformView->setMinimumHeight(minimumWaveformHeight);
    // The slider's own end pad is handed to the waveform, so both keep the same margin at their
    // ends and a moment in the file stays at the same place across them.
    _waveformView->setEndPad(_timeSlider->endPad);
    _waveformView->setToolTip(tr("Click to go to that place in the file"));
    panel->addWidget(_waveformView, 1);

    _sideStack = new QWidget(_displayPanel);
    _sideStack->setObjectName(QStringLiteral("sideStack"));
    auto *sideRow = new QHBoxLayout(_sideStack);
    sideRow->setContentsMargins(0, 0, 0, 0);
    _sideStackAddButton = new QToolButton(_sideStack);
    _sideStackAddButton->setObjectName(QStringLiteral("sideStackAddButton"));
    _sideStackAddButton->setText(QStringLiteral("+"));
    // The entry name's font, already loaded: a font of its own would cost the window's start.
    _sideStackAddButton->setFont(_entryName->font());
    _sideStackAddButton->setAutoRaise(true);
    // Here and on the other buttons of this view, no focus means a click leaves the keyboard where
    // it was, for example in the note field.
    _sideStackAddButton->setFocusPolicy(Qt::NoFocus);
    _sideStackAddButton->setToolTip(tr("Add an associated document"));
    _sideStackAddButton->setAccessibleName(_sideStackAddButton->toolTip());
    connect(_sideStackAddButton, &QToolButton::clicked, this, [this] {
        // Queued, so that the button has finished handling its click before the slot runs;
        // whatever the slot opens or rebuilds then does not happen inside the button's own event.
        QMetaObject::invokeMethod(this, &MainViewController::sideStackAddButtonPressed, Qt::QueuedConnection);
    });
    sideRow->addWidget(_sideStackAddButton);
    // Beyond a few buttons the documents go into a menu: one widget each would take the window
    // seconds to lay out for an entry with thousands, and no screen shows them.
    _moreSideDocuments = new QToolButton(_sideStack);
    _moreSideDocuments->setObjectName(QStringLiteral("moreSideDocumentsButton"));
    _moreSideDocuments->setAutoRaise(true);
    _moreSideDocuments->setFocusPolicy(Qt::NoFocus);
    _moreSideDocuments->setPopupMode(QToolButton::InstantPopup);
    _moreSideDocuments->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *moreMenu = new QMenu(_moreSideDocuments);
    moreMenu->setObjectName(QStringLiteral("moreSideDocumentsMenu"));
    _moreSideDocuments->setMenu(moreMenu);
    // The menu is empty until this fires, so the actions are made for the documents held at that
    // moment.
    connect(moreMenu, &QMenu::aboutToShow, this, &MainViewController::fillMoreSideDocumentsMenu);
    _moreSideDocuments->hide();
    sideRow->addWidget(_moreSideDocuments);
    sideRow->addStretch(1);
    panel->addWidget(_sideStack);
    // Puts the row into its state for no entry, with the add button disabled. It has to come after
    // both tool buttons and the row's layout are made, because rebuildSideStack uses them all.
    rebuildSideStack(nullptr);
    root->addWidget(_displayPanel, 0);

    _filesView = new QWidget(this);
    auto *files = new QVBoxLayout(_filesView);
    files->setContentsMargins(0, 0, 0, 0);
    _filesHeader = new QHBoxLayout;
    _expandButton = new QToolButton(_filesView);
    _expandButton->setObjectName(QStringLiteral("expandButton"));
    _expandButton->setCheckable(true);
    _expandButton->setFocusPolicy(Qt::NoFocus);
    _expandButton->setText(QStringLiteral("⤢"));
    showExpandButtonTip();
    connect(_expandButton, &QToolButton::clicked, this, &MainViewController::expandPressed);
    _filesHeader->addWidget(_expandButton);
    _filesHeader->addStretch(1);
    _tableView = new PlaylistTableView(_filesView);
    files->addLayout(_filesHeader);
    files->addWidget(_tableView, 1);
    // Only the files view has a stretch in the root layout, so extra height in the window goes to
    // the list rather than to the display panel.
    root->addWidget(_filesView, 1);

    // The notifier is in no layout; resizeEvent gives it its geometry.
    _notifierView = new NotifierView(this);
}

// Keeps the table controller for revealing the current entry, and puts its time field after the
// header's stretch, at the far end from the expand button. Each call adds a field to the header,
// so it is meant to be called once.
void MainViewController::setTable(PlaylistTableController *table)
{
    _table = table;
    _filesHeader->addWidget(_table->checkmarkedTimeField());
}

bool MainViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The font follows the label's size from here. The event is never swallowed: it goes on to the
    // base class, and the label still handles its own resize.
    if (watched == _timeSinceZeroText && event->type() == QEvent::Resize)
        fitDigitFonts();
    return QWidget::eventFilter(watched, event);
}

// Finds one font for both numbers by fitting a fixed sample text into the first label. Measuring
// the sample instead of the current text keeps the digits from changing size as the time runs.
void MainViewController::fitDigitFonts()
{
    QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setPointSize(42);
    base.setBold(true);
    const QFont font = fittingFont(QSizeF(_timeSinceZeroText->size()), QStringLiteral("99:59"), base);
    _timeSinceZeroText->setFont(font);
    _timeRemainingText->setFont(font);
}

// What the listening shows ---------------------------------------------------------------------

void MainViewController::showPosition(const PlaylistEntryPtr &entry, bool opened, double t)
{
    // No entry and an entry that would not open look alike in the numbers, dashes in disabled
    // labels, and differ only in the name below.
    if (!entry || !opened) {
        for (QLabel *label : {_timeSinceZeroText, _timeRemainingText}) {
            label->setText(QStringLiteral("--:--"));
            label->setEnabled(false);
        }
        // An entry whose file could not be opened is still named: the user sees which one.
        _entryName->setText(entry ? entry->displayTitle() : QString());
    } else {
        // The last zero at or before the position counts, and the start of the file when there is
        // none. Stopping at the first later zero relies on the zeros being in ascending order.
        double zero = 0;
        for (double z : entry->zeros()) {
            if (z > t)
                break;
            zero = z;
        }
        const double d = entry->duration().value_or(0.0);
        // Both values are cut to whole seconds before the subtraction, so the two numbers change
        // together and always add up to the span. With a zero at 90, position 100.7 and duration
        // 200.4, since is 10, span is 110 and the remaining time is 100; cutting 200.4 - 100.7 by
        // itself would give 99, and the sum would be a second short.
        const double since = std::trunc(t - zero);
        const double span = std::trunc(d - zero);
        _timeSinceZeroText->setText(formatTime(since, 0, 2));
        _timeSinceZeroText->setEnabled(true);
        _timeRemainingText->setText(formatTime(span - since, 0, 2));
        _timeRemainingText->setEnabled(true);
        const QString name = entry->displayTitle();
        // The title is compared at every call because it may change while the entry stays the
        // same; the label is touched only when it did.
        if (_entryName->text() != name)
            _entryName->setText(name);
    }
    // A negative position stands for no position and clears the chapter text.
    showChapterAt(entry && opened ? t : -1.0);
    _noteEntry->showNoteNear(entry, t);
    _timeSlider->setDoubleValue(t);
}

void MainViewController::refreshInfo(const PlaylistEntryPtr &entry, double seconds, std::optional<double> restLeft)
{
    _info->refresh(entry, seconds, restLeft);
}

void MainViewController::showEntry(const PlaylistEntryPtr &entry)
{
    rebuildSideStack(entry);
    _timeSlider->setEntry(entry);
}

// Replaces the row of document buttons with those of the given entry. The old state is cleared
// before the null check, so a null entry leaves only the disabled add button.
void MainViewController::rebuildSideStack(const PlaylistEntryPtr &entry)
{
    auto *row = static_cast<QHBoxLayout *>(_sideStack->layout());
    // The member list is emptied first, so it never holds buttons that are on their way out.
    // deleteLater leaves a button alive until control is back in the event loop, hence the hide:
    // otherwise it could still be seen until then.
    for (QPushButton *button : std::exchange(_sideDocumentButtons, {})) {
        row->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    _moreDocuments.clear();
    _moreSideDocuments->hide();
    // Documents attach to an entry; without one there is nothing to attach them to.
    _sideStackAddButton->setEnabled(entry != nullptr);
    if (!entry)
        return;
    const QList<SideDocument> &documents = entry->sideDocuments();
    for (const SideDocument &document : documents.first(std::min(documents.size(), sideDocumentButtonCount))) {
        QPushButton *button = makeSideDocumentButton(document);
        // After the add button and the buttons before it, before the menu of the others.
        row->insertWidget(int(_sideDocumentButtons.size()) + 1, button);
        _sideDocumentButtons.append(button);
    }
    if (documents.size() > sideDocumentButtonCount) {
        // The documents past the limit are kept as a list of their own, from which
        // fillMoreSideDocumentsMenu makes the actions; three too many read "+3 more".
        _moreDocuments = documents.mid(sideDocumentButtonCount);
        _moreSideDocuments->setText(tr("+%1 more").arg(QLocale().toString(_moreDocuments.size())));
        _moreSideDocuments->setToolTip(tr("The entry's other documents"));
        _moreSideDocuments->show();
    }
}

void MainViewController::fillMoreSideDocumentsMenu()
{
    // Made when it opens: the entry may have thousands, and most are never looked at.
    QMenu *menu = _moreSideDocuments->menu();
    // The actions of the last opening are deleted here, as the menu owns them; without this each
    // opening would add the documents once more.
    menu->clear();
    for (const SideDocument &document : std::as_const(_moreDocuments)) {
        // A URL that ends in a slash has no file name, so the whole URL is shown instead of a
        // blank item.
        const QString name = document.url.fileName();
        QAction *open = menu->addAction(name.isEmpty() ? document.url.toDisplayString() : name);
        connect(open, &QAction::triggered, this, [this, document] {
            // The keys are read at the click and carried along, since the user may have let go of
            // them by the time the queued call runs. The document is captured by value, so the
            // call still holds it if the row is rebuilt in between.
            const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
            QMetaObject::invokeMethod(
                this, [this, document, modifiers] { emit sideDocumentClicked(document, modifiers); }, Qt::QueuedConnection);
        });
    }
}

// Makes a button that is owned by the side stack but not yet placed; rebuildSideStack inserts it
// into the row and keeps track of it. A click, Open and Detach each only emit a signal, queued as
// for the add button, so that a receiver may rebuild the row without deleting the button in the
// middle of its own event.
QPushButton *MainViewController::makeSideDocumentButton(const SideDocument &document)
{
    auto *button = new QPushButton(_sideStack);
    button->setObjectName(QStringLiteral("sideDocumentButton"));
    button->setText(document.tag);
    // A document without an extension has no title; the button must still be there to click.
    if (document.tag.isEmpty())
        button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    button->setToolTip(document.url.fileName());
    button->setAccessibleName(document.url.fileName());
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, document] {
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        QMetaObject::invokeMethod(
            this, [this, document, modifiers] { emit sideDocumentClicked(document, modifiers); }, Qt::QueuedConnection);
    });
    // Alt+click moves the window on many desktops: the menu offers the same detaching.
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *open = new QAction(tr("Open"), button);
    connect(open, &QAction::triggered, this, [this, document] {
        QMetaObject::invokeMethod(
            this, [this, document] { emit sideDocumentOpenRequested(document); }, Qt::QueuedConnection);
    });
    auto *remove = new QAction(tr("Detach\u2026"), button);
    remove->setObjectName(QStringLiteral("removeSideDocumentAction"));
    connect(remove, &QAction::triggered, this, [this, url = document.url] {
        QMetaObject::invokeMethod(
            this, [this, url] { emit sideDocumentRemoveRequested(url); }, Qt::QueuedConnection);
    });
    // The button's context menu policy shows exactly the actions added here. They are children of
    // the button and go away with it.
    button->addActions({open, remove});
    return button;
}

void MainViewController::showWaveformOf(const PlaylistEntryPtr &loaded)
{
    // Remembered so that refreshWaveform can load the same entry again after a resize, when no
    // entry is passed in.
    _waveformEntry = loaded;
    refreshWaveform();
}

void MainViewController::showPhrases(const PhraseList *phrases, double durationSeconds)
{
    std::vector<double> starts;
    // The waveform takes the starts as fractions of the file: a phrase at 30 s in a file of 120 s
    // becomes 0.25. With no phrases, or a duration that is not above 0, the list stays empty and
    // replaces the earlier marks, and nothing is divided by zero.
    if (phrases && durationSeconds > 0) {
        starts.reserve(phrases->size());
        for (const Phrase &phrase : *phrases)
            starts.push_back(phrase.start / durationSeconds);
    }
    _waveformView->setPhraseStarts(std::move(starts));
}

void MainViewController::showTranscript(const std::shared_ptr<const Transcript> &transcript, const QString &audioPath)
{
    _transcriptPane->showTranscript(transcript, audioPath);
}

// Shows the tags, cover and chapters of a track; a null track clears all three. The chapters must
// be on the slider before showChapterAt is called at the end, because it reads them from there.
void MainViewController::showTrack(const PlaylistEntryPtr &entry, const std::shared_ptr<const LoadedTrack> &track)
{
    _track = track;
    if (entry)
        _entryName->setText(entry->displayTitle());
    QStringList held;
    if (track) {
        for (const QString &part : {track->details.tags.artist, track->details.tags.album}) {
            // Empty parts are left out before joining, so an album without an artist appears
            // alone, with no dash in front.
            if (!part.isEmpty())
                held.append(part);
        }
    }
    _entryDetails->setText(held.join(QStringLiteral(" — ")));
    showCover(track ? track->cover : QImage());
    _timeSlider->setChapters(track ? track->details.chapters : QList<media::Chapter>());
    _shownChapter = -2; // shown again at the next position, whatever it is
    // No position is passed in, so the slider's value, last set by showPosition, is used.
    showChapterAt(entry ? _timeSlider->doubleValue() : -1.0);
}

// Finds the chapter at the position and changes the label only when the index differs from the one
// shown, which keeps repeated calls cheap. An index of -1 means no chapter. The visibility of the
// details row is also settled only past that early return, so showTrack has to set -2, which no
// lookup matches, for a new artist or album to bring the row up.
void MainViewController::showChapterAt(double seconds)
{
    const QList<media::Chapter> &chapters = _timeSlider->chapters();
    const qsizetype index = seconds >= 0 ? chapterAt(chapters, seconds) : -1;
    if (index == _shownChapter)
        return;
    _shownChapter = index;
    if (index < 0) {
        _chapterText->setText(QString());
    } else {
        const QString &title = chapters[index].title;
        // The index counts from 0 and the text from 1: index 2 among 10 untitled chapters reads
        // "Chapter 3 of 10".
        _chapterText->setText(title.isEmpty() ? tr("Chapter %1 of %2").arg(index + 1).arg(chapters.size())
                                              : tr("%1 (%2 of %3)").arg(title).arg(index + 1).arg(chapters.size()));
    }
    _detailsRow->setVisible(!_entryDetails->text().isEmpty() || !_chapterText->text().isEmpty());
}

void MainViewController::showCover(const QImage &cover)
{
    if (cover.isNull()) {
        _coverView->clear();
        _coverView->hide();
        return;
    }
    // Scaled in device pixels and then marked with the ratio, so the cover stays sharp on dense
    // screens. At ratio 2 a 600 by 300 picture becomes 96 by 48 pixels, drawn as 48 by 24 and
    // centred in the square label.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        cover.scaled(QSize(coverSide, coverSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    _coverView->setPixmap(pixmap);
    _coverView->show();
}

void MainViewController::followTranscript(double seconds, bool playing)
{
    _transcriptPane->follow(seconds, playing);
}

void MainViewController::setPhraseCache(PhraseCache *phrases)
{
    _waveformLoader->setPhraseCache(phrases);
}

void MainViewController::refreshWaveform()
{
    _waveformLoader->load(_waveformEntry);
}

void MainViewController::rebuildTimeSliderMarkers()
{
    // Setting the same entry again makes the slider take its markers afresh; resizeEvent and
    // adaptToSize do the same.
    _timeSlider->setEntry(_timeSlider->entry());
}

void MainViewController::showEntryMarkers(const PlaylistEntryPtr &entry)
{
    // Unlike showEntry, this leaves the row of side documents as it is.
    _timeSlider->setEntry(entry);
}

void MainViewController::flash(const QString &imageName)
{
    _notifierView->flash(imageName);
}

void MainViewController::redrawTimeSlider()
{
    _timeSlider->update();
}

void MainViewController::showLoop(std::optional<LoopSpan> span)
{
    _timeSlider->setLoopSpan(span);
}

void MainViewController::markLoopWrap()
{
    _timeSlider->markLoopWrap();
}

// Layout ---------------------------------------------------------------------------------------

void MainViewController::adaptToSize()
{
    // Does at once what a resize does in parts: the waveform is loaded without the delay that
    // resizeEvent puts before it.
    fitDigitFonts();
    _timeSlider->setEntry(_timeSlider->entry());
    refreshWaveform();
}

void MainViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An event that repeats the last size has nothing to lay out, and would only restart the timer
    // and scroll the list.
    if (_previousSize && *_previousSize == event->size())
        return;
    _previousSize = event->size();
    _notifierView->setGeometry(rect());
    _timeSlider->setEntry(_timeSlider->entry());
    // Live resizing sends many sizes; the waveform is extracted again once it settles.
    if (!_waveformResize) {
        // Made at the first resize and reused after that; the single shot gives one load for each
        // series of sizes.
        _waveformResize = new QTimer(this);
        _waveformResize->setSingleShot(true);
        _waveformResize->setInterval(250);
        connect(_waveformResize, &QTimer::timeout, this, &MainViewController::refreshWaveform);
    }
    // Starting a running timer begins its 250 ms anew: sizes at 0, 100 and 200 ms lead to one
    // load, at about 450 ms.
    _waveformResize->start();
    // A resize can arrive before setTable has given the view its table.
    if (_table)
        _table->revealCurrentEntry();
}

void MainViewController::expandPressed()
{
    // The flag decides, not the button's checked state, which the click has already flipped by
    // now.
    if (_filesViewExpanded)
        collapseFilesView();
    else
        expandFilesView();
}

// Hiding the panel takes it out of the root layout's reckoning, so the files view gets the whole
// height. setChecked keeps the button right when the call does not come from a click; it does not
// emit clicked, so expandPressed is not entered again.
void MainViewController::expandFilesView()
{
    _displayPanel->hide();
    _filesViewExpanded = true;
    _expandButton->setChecked(true);
    // The tip is chosen by the flag, so the flag must be set before this call.
    showExpandButtonTip();
    emit filesViewExpandedChanged(true);
}

void MainViewController::showExpandButtonTip()
{
    // What a click does next, as the button toggles.
    _expandButton->setToolTip(_filesViewExpanded ? tr("Show the player above the file list again")
                                                 : tr("Let the file list cover the window"));
    _expandButton->setAccessibleName(_expandButton->toolTip());
}

// The way back from expandFilesView. The list gets shorter again, so the current entry is brought
// into view; this needs the table from setTable.
void MainViewController::collapseFilesView()
{
    _displayPanel->show();
    _table->revealCurrentEntry();
    _filesViewExpanded = false;
    _expandButton->setChecked(false);
    showExpandButtonTip();
    emit filesViewExpandedChanged(false);
}

} // namespace listra
