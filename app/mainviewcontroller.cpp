#include "app/mainviewcontroller.h"

#include "app/environment.h"
#include "app/interceptingtextfield.h"
#include <QLabel>
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/playlisttableview.h"
#include "app/waveformview.h"
#include "controls/notifierview.h"
#include "controls/transportviewcontroller.h"
#include "model/formattime.h"
#include "model/textnoteset.h"
#include "playback/audioplayer.h"
#include "playback/resttimer.h"
#include "playback/scrubber.h"
#include "views/fittingfont.h"
#include "views/infoviewcontroller.h"
#include "views/samplesextractor.h"
#include "views/timeslider.h"
#include "views/waveformconfiguration.h"
#include "views/waveformimage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace listra {

namespace {

constexpr int tickMilliseconds = 100;
// While sound runs, the state file (and with it the current listening) is written this often.
constexpr int checkpointTicks = 300;
constexpr double parallelWaveformSeconds = 15 * 60;

} // namespace

MainViewController::MainViewController(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    buildLayout();

    _ticker.setInterval(tickMilliseconds);
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &MainViewController::updateElapsedTime);
    _ticker.start();

    _timeSlider->setPlayer(&_player);
    _timeSlider->setScrubberSource([this] { return _scrubber.get(); });
    _timeSlider->setDisplayRefresher([this] { updateDisplay(); });
    _player.setDelegate(this);
    _player.setLogger(&_logger);
    _player.setEntryLocationChangedHandler([this](const PlaylistEntryPtr &entry) {
        if (entry)
            _table->reloadEntryRow(*entry);
    });
    _logger.log(QStringLiteral("-------------------------"));

    _transport->setDelegate(this);
    updateDisplay();
    adaptToSize();

    // A break measured across a suspend of the machine means nothing: the timer starts again.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(disarmRestTimer()));
    _notifierView->install();
    _table->setUpTable();
}

MainViewController::~MainViewController()
{
    _player.setDelegate(nullptr);
    _ticker.stop();
}

void MainViewController::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    _displayPanel = new QWidget(this);
    auto *panel = new QHBoxLayout(_displayPanel);
    panel->setContentsMargins(0, 0, 0, 0);

    _transport = new TransportViewController(_displayPanel);
    panel->addWidget(_transport, 0);

    auto *centre = new QVBoxLayout;
    _entryName = new QLabel(_displayPanel);
    _entryName->setObjectName(QStringLiteral("entryName"));
    _entryName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont nameFont = _entryName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    _entryName->setFont(nameFont);
    centre->addWidget(_entryName);

    auto *digits = new QHBoxLayout;
    _timeSinceZeroText = new QLabel(_displayPanel);
    _timeRemainingText = new QLabel(_displayPanel);
    for (QLabel *label : {_timeSinceZeroText, _timeRemainingText}) {
        // The font follows the label's size, so the size must not follow the font.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label->setMinimumHeight(64);
        label->setAlignment(Qt::AlignCenter);
        label->installEventFilter(this);
        digits->addWidget(label, 1);
    }
    _timeSinceZeroText->setToolTip(tr("Time since the last zero"));
    _timeRemainingText->setToolTip(tr("Time from the last zero to the end"));
    centre->addLayout(digits, 3);

    _noteTextField = new InterceptingTextField(_displayPanel);
    _noteTextField->setObjectName(QStringLiteral("noteTextField"));
    _noteTextField->setPlaceholderText(QString());
    connect(_noteTextField, &QLineEdit::returnPressed, this, [this] {
        noteTextCompleted();
        setFocus();
    });
    // Clicking elsewhere keeps what was typed into a note.
    connect(_noteTextField, &QLineEdit::editingFinished, this, [this] {
        if (!_noteTextField->isReadOnly() && _currentNote && _currentNote->text != _noteTextField->text())
            noteTextCompleted();
    });
    connect(_noteTextField, &InterceptingTextField::leaveRequested, this, [this] {
        if (_noteTextField->isReadOnly() == false && _currentNote && _currentNote->text != _noteTextField->text())
            noteTextCompleted();
        else
            _noteTextField->setFrame(false);
        setFocus();
    });
    centre->addWidget(_noteTextField);

    _timeSlider = new TimeSlider(_displayPanel);
    _timeSlider->setMinimumHeight(34);
    centre->addWidget(_timeSlider);

    _waveformView = new WaveformView(_displayPanel);
    _waveformView->setMinimumHeight(72);
    centre->addWidget(_waveformView, 2);

    _sideStack = new QWidget(_displayPanel);
    auto *sideRow = new QHBoxLayout(_sideStack);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->addStretch(1);
    centre->addWidget(_sideStack);

    panel->addLayout(centre, 1);
    _info = new InfoViewController(_displayPanel);
    panel->addWidget(_info, 0);
    _displayPanel->setMinimumHeight(280);
    root->addWidget(_displayPanel, 0);

    _filesView = new QWidget(this);
    auto *files = new QVBoxLayout(_filesView);
    files->setContentsMargins(0, 0, 0, 0);
    auto *filesHeader = new QHBoxLayout;
    _expandButton = new QToolButton(_filesView);
    _expandButton->setObjectName(QStringLiteral("expandButton"));
    _expandButton->setCheckable(true);
    _expandButton->setText(QStringLiteral("⤢"));
    _expandButton->setToolTip(tr("Let the file list cover the window"));
    connect(_expandButton, &QToolButton::clicked, this, &MainViewController::expandPressed);
    filesHeader->addWidget(_expandButton);
    filesHeader->addStretch(1);
    _tableView = new PlaylistTableView(_filesView);
    _table = std::make_unique<PlaylistTableController>(*this, *_tableView);
    filesHeader->addWidget(_table->checkmarkedTimeField());
    files->addLayout(filesHeader);
    files->addWidget(_tableView, 1);
    root->addWidget(_filesView, 1);

    _notifierView = new NotifierView(this);
}

bool MainViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _timeSinceZeroText && event->type() == QEvent::Resize)
        fitDigitFonts();
    return QWidget::eventFilter(watched, event);
}

void MainViewController::fitDigitFonts()
{
    QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setPointSize(42);
    base.setBold(true);
    const QFont font = fittingFont(QSizeF(_timeSinceZeroText->size()), QStringLiteral("99:59"), base);
    _timeSinceZeroText->setFont(font);
    _timeRemainingText->setFont(font);
}

void MainViewController::disarmRestTimer()
{
    restTimer().disarm();
}

RestTimer &MainViewController::restTimer()
{
    return _info->restTimer();
}

// The tick -------------------------------------------------------------------------------------

void MainViewController::updateElapsedTime()
{
    if (!_player.previewing() && _player.entry()) {
        AudioPlayer *audio = _player.avplayer();
        _player.entry()->record(audio ? audio->currentTime() : 0.0);
    }
    const double t = _player.time();
    const double shown = _playlist->currentTime;
    if (std::isnan(t) || std::isnan(shown) || t != shown)
        updateDisplay();
    if (_info)
        _info->refresh(_playlist->currentEntry, t);
    applyRecordingCheckpoint();
}

void MainViewController::applyRecordingCheckpoint()
{
    const bool playing = _player.isPlaying();
    if (_wasPlaying && !playing) {
        _ticksSinceCheckpoint = 0;
        saveState();
    } else if (playing && ++_ticksSinceCheckpoint >= checkpointTicks) {
        _ticksSinceCheckpoint = 0;
        saveState();
    }
    _wasPlaying = playing;
}

void MainViewController::updateDisplay()
{
    const double t = _player.time();
    const PlaylistEntryPtr &entry = _playlist->currentEntry;
    if (!entry) {
        for (QLabel *label : {_timeSinceZeroText, _timeRemainingText}) {
            label->setText(QStringLiteral("--:--"));
            label->setEnabled(false);
        }
        _entryName->setText(QString());
        _noteTextField->setText(QString());
        _noteTextField->setReadOnly(true);
    } else {
        double zero = 0;
        for (double z : entry->_zeros) {
            if (z > t)
                break;
            zero = z;
        }
        const double d = entry->duration().value_or(0.0);
        const double since = std::trunc(t - zero);
        const double span = std::trunc(d - zero);
        _timeSinceZeroText->setText(formatTime(since, 0, 2));
        _timeSinceZeroText->setEnabled(true);
        _timeRemainingText->setText(formatTime(span - since, 0, 2));
        _timeRemainingText->setEnabled(true);
        const QString name = titleForFileName(entry->url().fileName());
        if (_entryName->text() != name)
            _entryName->setText(name);

        _currentNote = entry->noteSet().noteNear(t);
        const QString fieldText = _currentNote ? _currentNote->text : entry->directory();
        if (_noteTextField->text() != fieldText)
            _noteTextField->setText(fieldText);
        _noteTextField->setReadOnly(!_currentNote);
    }
    _timeSlider->setDoubleValue(t);
    _table->model().reloadPlayedCell(rowOfCurrentEntry());
    _playlist->currentTime = t;
}

// The current entry ----------------------------------------------------------------------------

qsizetype MainViewController::rowOfCurrentEntry() const
{
    const PlaylistEntryPtr &current = _playlist->currentEntry;
    if (!current)
        return 0;
    const QList<PlaylistEntryPtr> &filtered = _playlist->filteredItems();
    // The tick asks for this ten times a second: the row found last time is tried first.
    if (_rowCache.row >= 0 && _rowCache.row < filtered.size() && _rowCache.current == current.get()
        && filtered[_rowCache.row].get() == _rowCache.found && _rowCache.urlChanges == PlaylistEntry::urlChangeCount())
        return _rowCache.row;
    const QUrl &url = current->url();
    for (qsizetype row = 0; row < filtered.size(); ++row) {
        if (filtered[row]->url() == url) {
            _rowCache = {row, current.get(), filtered[row].get(), PlaylistEntry::urlChangeCount()};
            return row;
        }
    }
    return 0;
}

void MainViewController::selectEntry(qsizetype index)
{
    const PlaylistEntryPtr old = _playlist->currentEntry;
    const QList<PlaylistEntryPtr> &filtered = _playlist->filteredItems();
    const PlaylistEntryPtr next = index >= 0 && index < filtered.size() ? filtered[index] : nullptr;
    if ((!old && !next) || (old && next && old->url() == next->url())) {
        _table->revealRow(rowOfCurrentEntry());
        return;
    }
    if (old) {
        _logger.logEntry(*old);
        old->finishListening();
        _table->reloadEntryRow(*old);
        scheduleSessionWrite();
    }
    _playlist->currentEntry = next;
    if (next)
        next->forgetDuration();
    _player.loadEntry(next);
    const float volume = _volume > 0 ? std::min(_volume, 1.0f) : 0.0f;
    _player.setVolume(volume);

    std::optional<QUrl> url;
    if (next)
        url = next->url();
    _scrubber = Scrubber::create(&_player, url, [this] { return _volume; });
    rebuildSideStack(next);
    _timeSlider->setEntry(next);
    updateDisplay();
    saveState();
    refreshWaveform();
    _table->revealRow(rowOfCurrentEntry());
    emit currentEntryChanged();
}

void MainViewController::rebuildSideStack(const PlaylistEntryPtr &)
{
    // The row of attached documents; its buttons arrive with the document commands.
}

void MainViewController::refreshTable()
{
    _table->refreshTable();
}

// End of file and the previous entry -----------------------------------------------------------

void MainViewController::handleEndOfFile()
{
    restTimer().arm();
    const qsizetype r = rowOfCurrentEntry();
    prevItem = r;
    // A row selected besides the finished one was chosen to play next; the lowest one wins.
    QList<qsizetype> chosen = _table->selectedRows();
    chosen.removeAll(r);
    if (!chosen.isEmpty()) {
        _table->selectRowAlone(chosen.first());
        selectEntry(chosen.first());
        _transport->playPressed();
    } else {
        _table->selectRowAlone(r + 1);
        selectEntry(r + 1);
    }
    saveSessionIfNamed();
}

void MainViewController::returnToPreviousEntry()
{
    if (!prevItem)
        return;
    _table->selectRowAlone(*prevItem);
    selectEntry(*prevItem);
    _player.setTime(_player.duration());
    prevItem.reset();
}

void MainViewController::forgetPreviousEntry()
{
    if (!prevItem)
        return;
    const qsizetype row = *prevItem;
    prevItem.reset();
    if (_playlist->moveToHistoryIfCompleted(row))
        refreshTable();
}

void MainViewController::applyVolume()
{
    if (!(_volume <= 1.0f))
        _volume = 1.0f;
    if (_volume <= 0.0f)
        _volume = 0.0f;
    _player.setVolume(_volume);
    applySystemVolume(_volume);
    _transport->setVolumeSliderValue(_volume);
}

void MainViewController::applySystemVolume(float)
{
    // The system output device follows the main volume once it has a stand-in of its own.
}

void MainViewController::turnOnDoNotDisturb()
{
    // Notifications are held back while listening once the desktop stand-in exists.
}

void MainViewController::rebuildTimeSliderMarkers()
{
    _timeSlider->setEntry(_timeSlider->entry());
}

void MainViewController::showEntryMarkers(const PlaylistEntryPtr &entry)
{
    _timeSlider->setEntry(entry);
}

void MainViewController::redrawTimeSlider()
{
    _timeSlider->update();
}

// Window layout --------------------------------------------------------------------------------

void MainViewController::updateWindowTitle()
{
    QWidget *top = QWidget::window();
    if (!top)
        return;
    if (_sessionURL)
        top->setWindowTitle(QFileInfo(_sessionURL->toLocalFile()).fileName());
    else
        top->setWindowTitle(QStringLiteral("Listra ") + Environment::version());
}

void MainViewController::adaptToSize()
{
    fitDigitFonts();
    _timeSlider->setEntry(_timeSlider->entry());
    refreshWaveform();
}

void MainViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (previousSize && *previousSize == event->size())
        return;
    previousSize = event->size();
    _notifierView->setGeometry(rect());
    _timeSlider->setEntry(_timeSlider->entry());
    // Live resizing sends many sizes; the waveform is extracted again once it settles.
    if (!_waveformResize) {
        _waveformResize = new QTimer(this);
        _waveformResize->setSingleShot(true);
        _waveformResize->setInterval(250);
        connect(_waveformResize, &QTimer::timeout, this, &MainViewController::refreshWaveform);
    }
    _waveformResize->start();
    _table->revealRow(rowOfCurrentEntry());
}

void MainViewController::refreshWaveform()
{
    _waveformView->clearImage();
    const quint64 generation = ++_waveformGeneration;
    const PlaylistEntryPtr entry = _player.entry();
    if (!entry)
        return;
    const QSize size = _waveformView->size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QColor color = palette().color(QPalette::Highlight);
    // One core reads a lesson in well under a second; only long recordings are worth the
    // memory of a decoder per core.
    const std::optional<double> seconds = entry->duration();
    const SamplesExtractor::Mode mode = seconds && *seconds >= parallelWaveformSeconds
                                            ? SamplesExtractor::Mode::Parallel
                                            : SamplesExtractor::Mode::Sequential;
    QPointer<MainViewController> self(this);
    SamplesExtractor::extractSamples(
        entry->url().toLocalFile(), std::nullopt, size.width(),
        [self, generation, size, color](const std::vector<float> &levels, const std::optional<QString> &, float sampleMax) {
            // A result for an entry or a size that is no longer shown is dropped.
            if (!self || generation != self->_waveformGeneration)
                return;
            if (std::optional<QImage> image = waveformImage(levels, sampleMax,
                                                            WaveformConfiguration::mainWindow(QSizeF(size), color)))
                self->_waveformView->setImage(*image);
        },
        [](const SamplesExtractorError &error, const std::optional<QString> &) {
            QTextStream(stdout) << error.description() << Qt::endl;
        }, std::nullopt, mode);
}

void MainViewController::expandPressed()
{
    if (_filesViewExpanded)
        collapseFilesView();
    else
        expandFilesView();
}

void MainViewController::expandFilesView()
{
    _displayPanel->hide();
    _filesViewExpanded = true;
    _expandButton->setChecked(true);
    emit filesViewExpandedChanged(true);
}

void MainViewController::collapseFilesView()
{
    _displayPanel->show();
    _table->revealRow(rowOfCurrentEntry());
    _filesViewExpanded = false;
    _expandButton->setChecked(false);
    emit filesViewExpandedChanged(false);
}

void MainViewController::logRequested()
{
    openInTextEdit(QUrl::fromLocalFile(_logger.filePath()));
}

// Note entry -----------------------------------------------------------------------------------

void MainViewController::noteTextCompleted()
{
    confirmNote();
}

void MainViewController::confirmNote()
{
    _noteTextField->setFrame(false);
    if (_currentNote)
        _currentNote->text = _noteTextField->text();
    if (const PlaylistEntryPtr &entry = _playlist->currentEntry) {
        const Status saved = entry->noteSet().save();
        if (!saved)
            reportError(tr("The note could not be written to “%1”: %2")
                            .arg(entry->noteSet().textURL.toLocalFile(), saved.errorMessage()));
    }
}

void MainViewController::focusNoteField()
{
    _transport->notePressed();
    _noteTextField->setFocus(Qt::ShortcutFocusReason);
}

// Helpers --------------------------------------------------------------------------------------

bool MainViewController::confirm(const QString &message, const QString &informative, const QString &confirmTitle)
{
    if (_confirmationAnswer)
        return *_confirmationAnswer;
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, QWidget::window());
    box.setInformativeText(informative);
    QPushButton *yes = box.addButton(confirmTitle, QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return box.clickedButton() == yes;
}

void MainViewController::openInTextEdit(const QUrl &url)
{
    if (url.isEmpty())
        return;
    if (!QDesktopServices::openUrl(url))
        reportError(tr("No application could open “%1”.").arg(url.toLocalFile()));
}

void MainViewController::revealInFileManager(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void MainViewController::reportError(const QString &message)
{
    if (_confirmationAnswer) {
        // Scripted runs have nobody to read a dialog.
        QTextStream(stderr) << message << Qt::endl;
        if (_statusBar)
            _statusBar->showMessage(message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Listra"), message, QMessageBox::Ok, QWidget::window());
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace listra
