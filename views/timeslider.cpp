#include "views/timeslider.h"

#include "model/formattime.h"
#include "model/markeditor.h"
#include "model/textnoteset.h"
#include "playback/playermanager.h"
#include "playback/scrubber.h"
#include "views/accentcolor.h"
#include "views/notebutton.h"
#include "views/zerobutton.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QSvgRenderer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace listra {

namespace {

constexpr double baseLineWidth = 2.0;
constexpr double rangeLineWidth = 15.0;
constexpr double cursorWidth = 3.5;
// Half of what a moving cursor or a growing played stretch touches on either side of its x:
// the round cap of a stretch reaches half its width beyond its end, plus antialiasing.
constexpr double repaintReach = rangeLineWidth / 2.0 + 2.0;
// Cursor moves shorter than this repaint one strip over both places, longer ones two strips.
constexpr double joinedRepaintWidth = 60.0;
// How long the loop's band stays bright after the loop started again.
constexpr int wrapShownMilliseconds = 250;
// A chapter tick: thin, and taller than the played stretches, so that it reads as a division of
// the line rather than as a mark dropped on it.
constexpr double chapterTickWidth = 1.5;
constexpr double chapterTickHeight = rangeLineWidth + 8.0;
// How near a pointer must come to a tick for its tool tip.
constexpr double chapterTickReach = 3.0;

void strokeLine(QPainter &painter, const QColor &colour, double width, QPointF from, QPointF to)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

} // namespace

TimeSlider::TimeSlider(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    _wrapShown.setSingleShot(true);
    _wrapShown.setInterval(wrapShownMilliseconds);
    connect(&_wrapShown, &QTimer::timeout, this, [this] { update(); });
}

TimeSlider::~TimeSlider() = default;

QSize TimeSlider::sizeHint() const
{
    return {400, 30};
}

QSize TimeSlider::minimumSizeHint() const
{
    // Leaves room for both end pads and one marker between them.
    return {static_cast<int>(2 * endPad + buttonSize), 30};
}

// Maps a time onto the track between the end pads: with 300 pixels between them, second 30 of a
// 120-second entry lies 75 pixels right of the left pad.
double TimeSlider::xForTime(double seconds) const
{
    // Written as a negation so that a NaN length also ends here; without a usable length every
    // time maps to 0 instead of being divided by it.
    if (!(_maxValue > 0.001))
        return 0.0;
    return endPad + (seconds / _maxValue) * (width() - 2.0 * endPad);
}

// The inverse of xForTime(), not clamped: with 300 pixels for 120 seconds, a pointer 30 pixels
// left of the pad gives -12.
double TimeSlider::timeForPointerX(double x) const
{
    return _maxValue * (x - endPad) / (width() - 2.0 * endPad);
}

// Centres the marker on its time and rounds to whole pixels, so markers close in time can share
// one frame; findMarkerSpots() merges those.
QRect TimeSlider::markerFrame(double seconds) const
{
    const double left = xForTime(seconds) - buttonSize / 2.0;
    const double top = height() / 2.0 - buttonSize / 2.0;
    const int side = static_cast<int>(std::lround(buttonSize));
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), side, side};
}

void TimeSlider::discardMarkers()
{
    // A marker may be in the middle of its own release (a removal rebuilds): the gesture keeps
    // it alive until the event is over.
    for (const ZeroButtonPtr &button : std::as_const(_zeroButtons))
        button->hide();
    for (const NoteButtonPtr &button : std::as_const(_noteButtons))
        button->hide();
    _zeroButtons.clear();
    _noteButtons.clear();
    _markerSpotsValid = false;
}

void TimeSlider::setEntry(const PlaylistEntryPtr &entry)
{
    // Copied first: the argument may be the slider's own entry, which is replaced below.
    const PlaylistEntryPtr shown = entry;
    _entry = shown;
    _maxValue = shown ? shown->duration().value_or(0.0) : 0.0;
    _doubleValue = 0.0;
    _cursorX = xForTime(0.0);
    discardMarkers();
    update();
    if (!shown)
        return;

    const QList<double> &zeros = shown->zeros();
    _zeroButtons.reserve(zeros.size());
    for (const double zero : zeros)
        _zeroButtons.append(std::make_shared<ZeroButton>(this, QStringLiteral("zed"), zero, markerFrame(zero)));
    for (const TextNotePtr &note : shown->noteSet().notes()) {
        if (!note)
            continue;
        auto button = std::make_shared<NoteButton>(this, QStringLiteral("note"), note->time, markerFrame(note->time));
        button->setNote(note);
        _noteButtons.append(std::move(button));
    }

    if (_updateDisplay)
        _updateDisplay();
    update();
}

void TimeSlider::setChapters(QList<media::Chapter> chapters)
{
    _chapters = std::move(chapters);
    update();
}

qsizetype TimeSlider::chapterTickAt(QPointF point) const
{
    if (_chapters.isEmpty() || std::abs(point.y() - height() / 2.0) > chapterTickHeight / 2.0)
        return -1;
    const double at = timeForPointerX(point.x());
    const auto after = std::upper_bound(_chapters.cbegin(), _chapters.cend(), at,
                                        [](double t, const media::Chapter &chapter) { return t < chapter.startSeconds; });
    // The nearest tick is the last one at or before the point or the first one after it.
    qsizetype best = -1;
    double bestDistance = chapterTickReach;
    for (auto it = after == _chapters.cbegin() ? after : std::prev(after); it != _chapters.cend() && it <= after; ++it) {
        const double distance = std::abs(xForTime(it->startSeconds) - point.x());
        if (it->startSeconds > 0 && distance <= bestDistance) {
            best = it - _chapters.cbegin();
            bestDistance = distance;
        }
    }
    return best;
}

void TimeSlider::paintChapterTicks(QPainter &painter, const QRect &dirty)
{
    if (_chapters.isEmpty())
        return;
    // Only the ticks in the repainted strip: a file may have thousands of chapters.
    const double from = timeForPointerX(dirty.left() - chapterTickWidth);
    const double to = timeForPointerX(dirty.right() + chapterTickWidth + 1);
    const auto first = std::lower_bound(_chapters.cbegin(), _chapters.cend(), from,
                                        [](const media::Chapter &chapter, double t) { return chapter.startSeconds < t; });
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6f);
    painter.setPen(QPen(colour, chapterTickWidth, Qt::SolidLine, Qt::FlatCap));
    const double midY = height() / 2.0;
    double lastX = -1.0;
    for (auto it = first; it != _chapters.cend() && it->startSeconds <= to; ++it) {
        const double x = xForTime(it->startSeconds);
        // The start of the file is its first chapter's start: no division there. Ticks closer
        // than a pixel are one tick.
        if (it->startSeconds <= 0 || x - lastX < 1.0)
            continue;
        painter.drawLine(QPointF(x, midY - chapterTickHeight / 2.0), QPointF(x, midY + chapterTickHeight / 2.0));
        lastX = x;
    }
}

void TimeSlider::setDoubleValue(double seconds)
{
    _doubleValue = seconds;
    const double x = xForTime(seconds);
    // A position that is not finite gives no strip to repaint, so the whole widget is; testing
    // _cursorX too covers the way back to a finite one.
    if (!std::isfinite(x) || !std::isfinite(_cursorX)) {
        _cursorX = x;
        update();
        return;
    }
    // _cursorX is left alone here so that small steps add up: from 100.0, moves to 100.2 and 100.4
    // return, while 100.6 rounds to 101 and repaints.
    if (std::lround(x) == std::lround(_cursorX))
        return;
    const double left = std::min(x, _cursorX);
    const double right = std::max(x, _cursorX);
    // With a reach of 9.5, a move from 100 to 101 covers 90.5 to 110.5, which toAlignedRect()
    // widens to 90 to 111 so no partly covered pixel is missed.
    const auto strip = [this](double from, double to) {
        return QRectF(from - repaintReach, 0, to - from + 2 * repaintReach, height()).toAlignedRect();
    };
    if (right - left < joinedRepaintWidth) {
        update(strip(left, right));
    } else {
        update(strip(left, left));
        update(strip(right, right));
    }
    _cursorX = x;
}

void TimeSlider::removeZeroButton(ZeroButton *button)
{
    // Only a marker of the current set stands for a zero of the entry shown; an older one
    // (from before the last rebuild) must not delete a zero of whatever is shown now.
    const auto found = std::find_if(_zeroButtons.cbegin(), _zeroButtons.cend(),
                                    [button](const ZeroButtonPtr &shown) { return shown.get() == button; });
    if (found == _zeroButtons.cend())
        return;
    const ZeroButtonPtr removed = *found;
    _zeroButtons.erase(found);
    removed->hide();
    _markerSpotsValid = false;
    update(removed->geometry());
    if (_entry)
        deleteZero(_entry, removed->time());
}

void TimeSlider::deleteZero(const PlaylistEntryPtr &entry, double seconds)
{
    if (_marks)
        _marks->removeZero(entry, seconds);
    else
        entry->removeZero(seconds);
    if (entry == _entry)
        setEntry(_entry);
}

void TimeSlider::removeNoteButton(NoteButton *button)
{
    const auto found = std::find_if(_noteButtons.cbegin(), _noteButtons.cend(),
                                    [button](const NoteButtonPtr &shown) { return shown.get() == button; });
    if (found == _noteButtons.cend())
        return;
    const qsizetype index = found - _noteButtons.cbegin();
    const NoteButtonPtr removed = *found;
    _noteButtons.erase(found);
    removed->hide();
    _markerSpotsValid = false;
    update(removed->geometry());
    if (!_entry)
        return;
    TextNoteSet &notes = _entry->noteSet();
    // The marker's own note is removed, found by identity: a note added since the markers were
    // built would otherwise shift the positions and another note would be lost.
    qsizetype noteIndex = -1;
    if (removed->note())
        noteIndex = notes.notes().indexOf(removed->note());
    else if (index < notes.notes().size())
        noteIndex = index;
    if (noteIndex >= 0)
        deleteNote(_entry, notes.notes()[noteIndex]);
}

void TimeSlider::deleteNote(const PlaylistEntryPtr &entry, const TextNotePtr &note)
{
    if (_marks) {
        _marks->removeNote(entry, note);
        return;
    }
    TextNoteSet &notes = entry->noteSet();
    if (const qsizetype index = notes.notes().indexOf(note); index >= 0)
        notes.removeNote(index);
}

void TimeSlider::contextMenuEvent(QContextMenuEvent *event)
{
    const std::shared_ptr<TimeSliderButton> marker = sharedMarkerAt(event->pos());
    if (!marker || !_entry) {
        event->ignore();
        return;
    }
    // What the marker stands for is taken now: the markers may be rebuilt while the menu is open.
    const PlaylistEntryPtr entry = _entry;
    const auto *noteMarker = dynamic_cast<const NoteButton *>(marker.get());
    const TextNotePtr note = noteMarker ? noteMarker->note() : nullptr;
    const double seconds = marker->time();
    QMenu menu(this);
    QAction *remove = menu.addAction(noteMarker ? tr("Delete Note") : tr("Delete Zero"));
    remove->setObjectName(QStringLiteral("deleteMarkerAction"));
    connect(remove, &QAction::triggered, this, [this, entry, isNote = noteMarker != nullptr, note, seconds] {
        if (!isNote) {
            deleteZero(entry, seconds);
        } else if (note) {
            deleteNote(entry, note);
            if (entry == _entry)
                setEntry(_entry);
        }
    });
    menu.exec(event->globalPos());
}

// Returns a shared pointer so that a press can keep its marker through a rebuild; the bare pointer
// from markerAt() is for use at once.
std::shared_ptr<TimeSliderButton> TimeSlider::sharedMarkerAt(QPointF point) const
{
    // Notes lie over zeros, and a later marker over an earlier one.
    for (auto it = _noteButtons.crbegin(); it != _noteButtons.crend(); ++it) {
        if (QRectF((*it)->geometry()).contains(point))
            return *it;
    }
    for (auto it = _zeroButtons.crbegin(); it != _zeroButtons.crend(); ++it) {
        if (QRectF((*it)->geometry()).contains(point))
            return *it;
    }
    return nullptr;
}

TimeSliderButton *TimeSlider::markerAt(QPointF point) const
{
    return sharedMarkerAt(point).get();
}

// The image is part of a stored spot, so without clearing the flag the next paint would still draw
// the old one.
void TimeSlider::markerImageChanged(const TimeSliderButton &marker)
{
    _markerSpotsValid = false;
    update(marker.geometry());
}

void TimeSlider::findMarkerSpots()
{
    _markerSpots.clear();
    // One spot per place and image, at the stacking order of the last marker painted there.
    std::unordered_map<quint64, std::size_t> byPlace;
    std::size_t order = 0;
    const auto add = [&](const TimeSliderButton &marker) {
        const QRect frame = marker.geometry();
        const quint64 key = (quint64(quint32(frame.x())) << 32) ^ (quint64(quint32(frame.y())) << 8)
            ^ (reinterpret_cast<quintptr>(marker.shownImage()) >> 4) * 0x9E3779B97F4A7C15ull;
        const auto [place, added] = byPlace.try_emplace(key, _markerSpots.size());
        if (added || _markerSpots[place->second].frame != frame || _markerSpots[place->second].image != marker.shownImage())
            _markerSpots.push_back({frame, marker.shownImage(), order});
        else
            _markerSpots[place->second].order = order;
        ++order;
    };
    for (const ZeroButtonPtr &button : std::as_const(_zeroButtons))
        add(*button);
    for (const NoteButtonPtr &button : std::as_const(_noteButtons))
        add(*button);
    std::stable_sort(_markerSpots.begin(), _markerSpots.end(),
                     [](const MarkerSpot &a, const MarkerSpot &b) { return a.frame.left() < b.frame.left(); });
    _markerSpotsValid = true;
}

// Renders an image once per size and pixel ratio and then reuses the pixmap. The image must not be
// null, which paintMarkers() ensures, and the reference is used there before another call can add
// to the cache.
const QPixmap &TimeSlider::markerPixmap(const QSvgRenderer *image, QSize size)
{
    const qreal ratio = devicePixelRatioF();
    for (const auto &[renderer, pixmap] : _markerPixmaps) {
        // The division by the ratio needs rounding to match again: side 17 at ratio 1.5 is stored
        // as 26 pixels, which is 17.33 units and rounds to 17.
        if (renderer == image && pixmap.deviceIndependentSize().toSize() == size && pixmap.devicePixelRatio() == ratio)
            return pixmap;
    }
    QPixmap pixmap((QSizeF(size) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // Proportionally scaled up or down to fit, centred.
    QSizeF imageSize = image->viewBoxF().size();
    // An image without a view box falls back to its default size; if that is empty too, the
    // transparent pixmap is cached as it is.
    if (imageSize.isEmpty())
        imageSize = QSizeF(image->defaultSize());
    if (!imageSize.isEmpty()) {
        // A 40 by 20 image in a 16 by 16 frame becomes 16 by 8, with 4 units free above and below.
        imageSize.scale(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target(QPointF((size.width() - imageSize.width()) / 2.0, (size.height() - imageSize.height()) / 2.0),
                            imageSize);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // render() is not a const method, while the markers hand out their images as const.
        const_cast<QSvgRenderer *>(image)->render(&painter, target);
    }
    _markerPixmaps.emplace_back(image, std::move(pixmap));
    return _markerPixmaps.back().second;
}

void TimeSlider::paintMarkers(QPainter &painter, const QRect &dirty)
{
    if (!_markerSpotsValid)
        findMarkerSpots();
    // A spot starting left of the dirty area can reach into it by at most its own width, so the
    // search starts that far back, with a pixel to spare for rounding.
    const int widest = static_cast<int>(std::ceil(buttonSize)) + 1;
    const auto first = std::lower_bound(_markerSpots.cbegin(), _markerSpots.cend(), dirty.left() - widest,
                                        [](const MarkerSpot &spot, int left) { return spot.frame.left() < left; });
    std::vector<const MarkerSpot *> shown;
    for (auto it = first; it != _markerSpots.cend() && it->frame.left() <= dirty.right(); ++it) {
        // The search looked at x only; this also drops spots above or below the area and markers
        // without an image.
        if (it->image && it->frame.intersects(dirty))
            shown.push_back(&*it);
    }
    // Back from left-to-right order to stacking order, or overlapping markers would cover each
    // other wrongly.
    std::sort(shown.begin(), shown.end(), [](const MarkerSpot *a, const MarkerSpot *b) { return a->order < b->order; });
    for (const MarkerSpot *spot : shown)
        painter.drawPixmap(spot->frame.topLeft(), markerPixmap(spot->image, spot->frame.size()));
}

void TimeSlider::setLoopSpan(std::optional<LoopSpan> span)
{
    if (span == _loopSpan)
        return;
    _loopSpan = span;
    _wrapShown.stop();
    update();
}

void TimeSlider::markLoopWrap()
{
    if (!_loopSpan)
        return;
    _wrapShown.start();
    update();
}

void TimeSlider::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    if (_loopSpan && _maxValue > 0) {
        // Behind everything: the played stretches and the cursor stay readable over it.
        QColor band = accentColor(palette());
        band.setAlphaF(_wrapShown.isActive() ? 0.55f : 0.22f);
        const double from = xForTime(_loopSpan->start);
        const double to = std::max(from + 2.0, xForTime(_loopSpan->end));
        painter.fillRect(QRectF(from, 2.0, to - from, height() - 4.0), band);
    }
    // The window's text colour: dark on a light desktop, light on a dark one.
    strokeLine(painter, palette().color(QPalette::WindowText), baseLineWidth, {xForTime(0.0), midY},
               {xForTime(_maxValue), midY});

    if (_entry) {
        const QRect dirty = event->rect();
        const auto drawRanges = [&](const TimeRangeSet &set, const QColor &colour) {
            painter.setPen(QPen(colour, rangeLineWidth, Qt::SolidLine, Qt::RoundCap));
            for (const TimeRange &range : set.ranges()) {
                const double from = xForTime(range.start);
                const double to = xForTime(range.end);
                // Most repaints are the cursor's strip; stretches outside it cost nothing.
                if (std::max(from, to) + repaintReach < dirty.left() || std::min(from, to) - repaintReach > dirty.right() + 1)
                    continue;
                painter.drawLine(QPointF(from, midY), QPointF(to, midY));
            }
        };
        drawRanges(_entry->prevTimeRangeSet(), dimmedAccentColor(palette()));
        drawRanges(_entry->ensureCurrentTimeRangeSet(), accentColor(palette()));
    }
    paintChapterTicks(painter, event->rect());

    const double cursorX = xForTime(_doubleValue);
    strokeLine(painter, cursorColor, cursorWidth, {cursorX, cursorWidth}, {cursorX, height() - cursorWidth});
    // The markers lie over everything else.
    paintMarkers(painter, event->rect());
}

bool TimeSlider::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const TimeSliderButton *marker = markerAt(help->pos());
        const QString text = marker ? marker->toolTip() : QString();
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this, marker->geometry());
            return true;
        }
        if (const qsizetype chapter = chapterTickAt(help->pos()); chapter >= 0) {
            const media::Chapter &shown = _chapters[chapter];
            const QString title = shown.title.isEmpty() ? tr("Chapter %1").arg(chapter + 1) : shown.title;
            const int x = int(std::lround(xForTime(shown.startSeconds)));
            QToolTip::showText(help->globalPos(), QStringLiteral("%1 %2").arg(formatTime(shown.startSeconds, 0, 1), title),
                               this, QRect(x - 3, 0, 7, height()));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TimeSlider::setScrubbing(bool on)
{
    // The scrubber is asked for on each call, so it may be absent or change between calls.
    if (!_scrubberSource)
        return;
    if (Scrubber *scrubber = _scrubberSource())
        scrubber->setScrubbing(on);
}

void TimeSlider::positionPlayer(const QMouseEvent &event)
{
    if (_player)
        _player->setTime(timeForPointerX(event.position().x()));
}

void TimeSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The assignment is intended: a press on the bare track also clears any marker kept from an
    // earlier press.
    if ((_pressedMarker = sharedMarkerAt(event->position()))) {
        // Press, drag and release all pass scene positions, so the distances between them stay
        // comparable even if the slider moves within its window.
        _pressedMarker->press(event->scenePosition());
        return;
    }
    positionPlayer(*event);
}

void TimeSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Tests buttons(), the ones held down, because button() names none during a move.
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    if (_pressedMarker) {
        _pressedMarker->drag(event->scenePosition());
        return;
    }
    positionPlayer(*event);
    // Scrubbing starts with the first drag on the track, so a plain click only seeks.
    setScrubbing(true);
}

void TimeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (_pressedMarker) {
        // Held here until the event is over: the release may remove the marker.
        const std::shared_ptr<TimeSliderButton> marker = std::exchange(_pressedMarker, nullptr);
        marker->release(event->scenePosition());
        return;
    }
    // Switched off before the last seek, so that this one happens outside scrubbing like the seek
    // of the press. After a plain click it was not on, and the call still runs.
    setScrubbing(false);
    positionPlayer(*event);
}

void TimeSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The markers follow the track; the controller's rebuild after a window resize then finds
    // them in place already.
    for (const ZeroButtonPtr &button : std::as_const(_zeroButtons))
        button->setGeometry(markerFrame(button->time()));
    for (const NoteButtonPtr &button : std::as_const(_noteButtons))
        button->setGeometry(markerFrame(button->time()));
    // The stored spots hold the old frames and the old sort order.
    _markerSpotsValid = false;
    // Otherwise the next setDoubleValue() would measure its move from an x of the old width. No
    // update() is needed, as Qt repaints a resized widget.
    _cursorX = xForTime(_doubleValue);
}

} // namespace listra
