#include "views/timeslider.h"

#include "model/textnoteset.h"
#include "playback/playermanager.h"
#include "playback/scrubber.h"
#include "views/accentcolor.h"
#include "views/notebutton.h"
#include "views/zerobutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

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
}

TimeSlider::~TimeSlider() = default;

QSize TimeSlider::sizeHint() const
{
    return {400, 30};
}

QSize TimeSlider::minimumSizeHint() const
{
    return {static_cast<int>(2 * endPad + buttonSize), 30};
}

double TimeSlider::xForTime(double seconds) const
{
    if (!(_maxValue > 0.001))
        return 0.0;
    return endPad + (seconds / _maxValue) * (width() - 2.0 * endPad);
}

double TimeSlider::timeForPointerX(double x) const
{
    return _maxValue * (x - endPad) / (width() - 2.0 * endPad);
}

QRect TimeSlider::markerFrame(double seconds) const
{
    const double left = xForTime(seconds) - buttonSize / 2.0;
    const double top = height() / 2.0 - buttonSize / 2.0;
    const int side = static_cast<int>(std::lround(buttonSize));
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), side, side};
}

void TimeSlider::discardMarkers()
{
    // A marker may be in the middle of its own release handler (a removal rebuilds), so it is
    // hidden now and deleted once the event is over.
    for (ZeroButton *button : std::as_const(_zeroButtons)) {
        button->hide();
        button->deleteLater();
    }
    for (NoteButton *button : std::as_const(_noteButtons)) {
        button->hide();
        button->deleteLater();
    }
    _zeroButtons.clear();
    _noteButtons.clear();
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

    for (const double zero : shown->zeros()) {
        auto *button = new ZeroButton(this, QStringLiteral("zed"), zero, markerFrame(zero));
        button->setToolTip(QString::asprintf("%.2f", zero));
        button->show();
        _zeroButtons.append(button);
    }
    for (const TextNotePtr &note : shown->noteSet().notes()) {
        if (!note)
            continue;
        auto *button = new NoteButton(this, QStringLiteral("remove"), note->time, markerFrame(note->time));
        button->setNote(note);
        button->setToolTip(note->text);
        button->show();
        _noteButtons.append(button);
    }

    if (_updateDisplay)
        _updateDisplay();
    update();
}

void TimeSlider::setDoubleValue(double seconds)
{
    _doubleValue = seconds;
    const double x = xForTime(seconds);
    if (!std::isfinite(x) || !std::isfinite(_cursorX)) {
        _cursorX = x;
        update();
        return;
    }
    if (std::lround(x) == std::lround(_cursorX))
        return;
    const double left = std::min(x, _cursorX);
    const double right = std::max(x, _cursorX);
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
    const qsizetype index = _zeroButtons.indexOf(button);
    if (index < 0)
        return;
    _zeroButtons.removeAt(index);
    button->hide();
    button->deleteLater();
    if (!_entry)
        return;
    _entry->removeZero(button->time());
    setEntry(_entry);
}

void TimeSlider::removeNoteButton(NoteButton *button)
{
    const qsizetype index = _noteButtons.indexOf(button);
    if (index < 0)
        return;
    _noteButtons.removeAt(index);
    button->hide();
    button->deleteLater();
    if (!_entry)
        return;
    TextNoteSet &notes = _entry->noteSet();
    // The marker's own note is removed, found by identity: a note added since the markers were
    // built would otherwise shift the positions and another note would be lost.
    qsizetype noteIndex = -1;
    if (button->note())
        noteIndex = notes.notes().indexOf(button->note());
    else if (index < notes.notes().size())
        noteIndex = index;
    if (noteIndex < 0)
        return;
    notes.removeNote(noteIndex);
}

void TimeSlider::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    strokeLine(painter, Qt::black, baseLineWidth, {xForTime(0.0), midY}, {xForTime(_maxValue), midY});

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

    const double cursorX = xForTime(_doubleValue);
    strokeLine(painter, cursorColor, cursorWidth, {cursorX, cursorWidth}, {cursorX, height() - cursorWidth});
}

void TimeSlider::setScrubbing(bool on)
{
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
    positionPlayer(*event);
}

void TimeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    positionPlayer(*event);
    setScrubbing(true);
}

void TimeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setScrubbing(false);
    positionPlayer(*event);
}

void TimeSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The markers follow the track; the controller's rebuild after a window resize then finds
    // them in place already.
    for (ZeroButton *button : std::as_const(_zeroButtons))
        button->setGeometry(markerFrame(button->time()));
    for (NoteButton *button : std::as_const(_noteButtons))
        button->setGeometry(markerFrame(button->time()));
    _cursorX = xForTime(_doubleValue);
}

} // namespace listra
