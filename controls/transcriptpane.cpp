/*
 * Shows a transcript's cues as a list, or a message in its place when there are none, with a
 * search bar above that is hidden until asked for. showTranscript() fills the model, then follow()
 * takes playback positions, marks the cue heard and scrolls to it. A click or Enter on a cue only
 * emits cueChosen; the mark moves when a later follow() brings the new position. Following and
 * searching share _sinceUserScrolled: while it is recent, follow() still marks cues but leaves the
 * scroll position alone.
 */
#include "controls/transcriptpane.h"

#include "controls/filterfield.h"
#include "controls/transcriptcuedelegate.h"
#include "controls/transcriptcuemodel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace listra {

namespace {

// How long after the user scrolled the list the heard cue is left where he put it.
constexpr qint64 userScrollHoldMilliseconds = 4000;

bool isFindKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Find);
}

} // namespace

TranscriptPane::TranscriptPane(QWidget *parent)
    : QWidget(parent), _model(new TranscriptCueModel(this)), _stack(new QStackedWidget(this)),
      _list(new QListView(_stack)), _absent(new QLabel(_stack)), _searchBar(new QWidget(this)),
      _search(new FilterField(_searchBar)), _matches(new QLabel(_searchBar))
{
    setObjectName(QStringLiteral("transcriptPane"));
    _list->setObjectName(QStringLiteral("transcriptCues"));
    _list->setModel(_model);
    _list->setItemDelegate(new TranscriptCueDelegate(_list));
    _list->setWordWrap(true);
    _list->setUniformItemSizes(false);
    // Row heights depend on the viewport's width through the delegate, so a resize has to lay the
    // rows out again.
    _list->setResizeMode(QListView::Adjust);
    // A transcript of many thousand cues is laid out a batch at a time, never all at once.
    _list->setLayoutMode(QListView::Batched);
    _list->setBatchSize(200);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setAccessibleName(tr("Transcript"));
    _list->installEventFilter(this);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The cue heard is marked as soon as the position is there; a selection beside that
        // mark would look like a second place.
        _list->clearSelection();
        emit cueChosen(index.data(TranscriptCueModel::startRole).toDouble());
    });
    // actionTriggered comes from the user's actions on the scroll bar and not from setValue(), so
    // the pane's own scrolling does not start the hold.
    connect(_list->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { _sinceUserScrolled.start(); });

    _absent->setAlignment(Qt::AlignCenter);
    _absent->setWordWrap(true);
    _absent->setForegroundRole(QPalette::PlaceholderText);
    _absent->setMargin(12);
    _stack->addWidget(_absent);
    _stack->addWidget(_list);

    _search->setObjectName(QStringLiteral("transcriptSearch"));
    _search->setPlaceholderText(tr("Search the transcript"));
    _search->setToolTip(tr("Find a word in the transcript; Enter finds the next, Escape ends the search"));
    _search->installEventFilter(this);
    _matches->setForegroundRole(QPalette::PlaceholderText);
    auto *searchLayout = new QHBoxLayout(_searchBar);
    searchLayout->setContentsMargins(0, 0, 4, 0);
    searchLayout->addWidget(_search, 1);
    searchLayout->addWidget(_matches);
    _searchBar->hide();
    // textEdited, unlike textChanged, stays silent when code changes the text, so the clear()
    // behind Escape starts no search.
    connect(_search, &QLineEdit::textEdited, this, [this] { search(false); });
    // Escape clears the field before it asks to leave; Enter leaves the text.
    connect(_search, &FilterField::leaveRequested, this, [this] {
        // Enter in an empty field ends the search as well, since only the text tells the two keys
        // apart.
        if (_search->text().isEmpty())
            endSearch();
        else
            search(true);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(_searchBar);
    layout->addWidget(_stack, 1);
    showTranscript(nullptr, QString());
}

TranscriptPane::~TranscriptPane() = default;

void TranscriptPane::showTranscript(std::shared_ptr<const Transcript> transcript, const QString &audioPath)
{
    const bool any = transcript && !transcript->isEmpty();
    if (!transcript) {
        if (audioPath.isEmpty()) {
            _absent->setText(tr("No file is selected."));
        } else {
            // Only the last suffix is dropped: "talk.part1.mp3" gives "talk.part1".
            const QString base = QFileInfo(audioPath).completeBaseName();
            _absent->setText(tr("No transcript beside this file.\nListra reads “%1.srt”, “%1.vtt” or “%1.lrc” in its folder.").arg(base));
        }
    } else if (!any) {
        _absent->setText(tr("“%1” holds no cue.").arg(QFileInfo(transcript->path()).fileName()));
    }
    // The move empties transcript, so its path and the value of any have to be read before this.
    _model->setTranscript(std::move(transcript));
    _stack->setCurrentWidget(any ? static_cast<QWidget *>(_list) : _absent);
    _matches->clear();
    // A scroll in the previous transcript must not hold back the following in this one.
    _sinceUserScrolled.invalidate();
    _list->scrollToTop();
}

const std::shared_ptr<const Transcript> &TranscriptPane::transcript() const
{
    return _model->transcript();
}

std::optional<std::size_t> TranscriptPane::heardCue() const
{
    return _model->heardRow();
}

// Does its work only when the heard cue changes, so frequent calls are cheap and do not pull the
// list back within one cue. It also means that a call with keepInView true scrolls nothing if an
// earlier call already marked that cue.
void TranscriptPane::follow(double seconds, bool keepInView)
{
    const std::shared_ptr<const Transcript> &shown = _model->transcript();
    if (!shown)
        return;
    const std::optional<std::size_t> heard = shown->cueAt(seconds);
    if (heard == _model->heardRow())
        return;
    const std::optional<std::size_t> before = _model->heardRow();
    _model->setHeardRow(heard);
    // The model announces no change, so the row that lost the mark and the one that gained it are
    // both repainted here.
    for (const std::optional<std::size_t> row : {before, heard}) {
        if (row)
            _list->viewport()->update(_list->visualRect(_model->index(int(*row))));
    }
    if (keepInView && heard)
        keepHeardCueInView();
}

// Needs a heard row in the model, which it dereferences unchecked; follow() calls it only with one
// set.
void TranscriptPane::keepHeardCueInView()
{
    if (_sinceUserScrolled.isValid() && _sinceUserScrolled.elapsed() < userScrollHoldMilliseconds)
        return;
    if (!isVisible())
        return;
    const QModelIndex cue = _model->index(int(*_model->heardRow()));
    // Read on from the upper part of the list: the cue is brought to the middle once it leaves it.
    const QRect shown = _list->visualRect(cue);
    const int height = _list->viewport()->height();
    // In a viewport 400 high, a cue whose bottom is at 300 stays where it is and one at 301 is
    // centred.
    if (shown.isEmpty() || shown.top() < 0 || shown.bottom() > height * 3 / 4)
        _list->scrollTo(cue, QAbstractItemView::PositionAtCenter);
}

void TranscriptPane::startSearch()
{
    _searchBar->show();
    _search->setFocus(Qt::ShortcutFocusReason);
    _search->selectAll();
}

void TranscriptPane::endSearch()
{
    _searchBar->hide();
    _matches->clear();
    // This removes the highlight but not the current index, so Enter in the list still chooses the
    // match found last.
    _list->clearSelection();
    _list->setFocus(Qt::OtherFocusReason);
}

// Finds the first matching row at or after a starting row and wraps round to the top. While the
// user types, fromNext is false and the current row may match again, so a longer word stays on its
// match; Enter passes true and starts one row further. With matches in rows 3, 8 and 15 and row 8
// current, Enter searches from 9 and shows "3 of 3"; the next Enter searches from 16, finds none
// and wraps to row 3, "1 of 3".
void TranscriptPane::search(bool fromNext)
{
    const QString wanted = _search->text().trimmed();
    const std::shared_ptr<const Transcript> &shown = _model->transcript();
    if (wanted.isEmpty() || !shown) {
        _matches->clear();
        return;
    }
    const std::vector<TranscriptCue> &cues = shown->cues();
    const std::size_t count = cues.size();
    // From the match shown (or the cue heard), on to the end and round from the top.
    std::size_t from = 0;
    const QModelIndex current = _list->currentIndex();
    if (current.isValid())
        from = std::size_t(current.row()) + (fromNext ? 1 : 0);
    else if (_model->heardRow())
        from = *_model->heardRow();
    std::vector<std::size_t> matching;
    // All matches are collected, not just the next, because the label needs the match's place and
    // the total; ascending order is what lower_bound relies on.
    for (std::size_t i = 0; i < count; ++i) {
        if (cues[i].text.contains(wanted, Qt::CaseInsensitive))
            matching.push_back(i);
    }
    if (matching.empty()) {
        _matches->setText(tr("Not found"));
        _list->clearSelection();
        return;
    }
    auto next = std::lower_bound(matching.begin(), matching.end(), from);
    if (next == matching.end())
        next = matching.begin();
    const std::size_t found = *next;
    _matches->setText(tr("%1 of %2").arg(next - matching.begin() + 1).arg(matching.size()));
    const QModelIndex match = _model->index(int(found));
    _list->setCurrentIndex(match);
    _list->scrollTo(match, QAbstractItemView::PositionAtCenter);
    // Counts as a scroll by the user, or the next cue heard could carry the list away from the
    // match at once.
    _sinceUserScrolled.start();
}

bool TranscriptPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+F here searches the transcript, not the window's file list.
        if (isFindKey(key)) {
            if (event->type() == QEvent::KeyPress)
                startSearch();
            // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary KeyPress
            // instead of running a window shortcut; the search starts on that second event.
            event->accept();
            return true;
        }
        // Limited to the list: Enter in the search field has to pass through to FilterField, whose
        // leaveRequested finds the next match.
        if (watched == _list && event->type() == QEvent::KeyPress
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && _list->currentIndex().isValid()) {
            emit cueChosen(_list->currentIndex().data(TranscriptCueModel::startRole).toDouble());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace listra
