#pragma once

#include "model/marknavigation.h"
#include "model/playlistentry.h"
#include "model/textnote.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSvgRenderer;

namespace listra {

class MarkEditor;
class NoteButton;
class PlayerManager;
class Scrubber;
class TimeSliderButton;
class ZeroButton;

using ZeroButtonPtr = std::shared_ptr<ZeroButton>;
using NoteButtonPtr = std::shared_ptr<NoteButton>;

// The timeline of the current file: a base line, the played stretches (earlier listenings
// dimmed, the current one in the accent colour), the stretch a loop repeats, a cursor at the
// position, a marker for every zero and every note of the entry, and a thin upright tick where
// each chapter of the file begins (its title is the tick's tool tip). A press or drag positions
// the player; a drag also
// turns audible scrubbing on until the release. Main thread only.
//
// The range is 0 to the entry's duration in seconds (0 when unknown) and the value is the
// position; both are doubles. Markers are rebuilt from the entry by every setEntry. The slider
// draws them itself and hit-tests them (a later marker lies over an earlier one, notes over
// zeros), painting each place only once however many markers share it.
class TimeSlider final : public QWidget {
    Q_OBJECT
public:
    explicit TimeSlider(QWidget *parent = nullptr);
    ~TimeSlider() override;

    // The player that presses and marker clicks position; not owned, may be null.
    void setPlayer(PlayerManager *player) { _player = player; }
    [[nodiscard]] PlayerManager *player() const { return _player; }
    // Gives the current scrubber, or null when there is none.
    void setScrubberSource(std::function<Scrubber *()> source) { _scrubberSource = std::move(source); }
    // Refreshes the position displays; called at the end of setEntry when there is an entry.
    void setDisplayRefresher(std::function<void()> updateDisplay) { _updateDisplay = std::move(updateDisplay); }
    // Not owned; where the zeros and notes deleted here go (the window's undo history). Without
    // one they are taken out of the entry itself.
    void setMarkEditor(MarkEditor *marks) { _marks = marks; }

    // Shows the entry (or nothing): resets range and value and rebuilds every marker.
    void setEntry(const PlaylistEntryPtr &entry);
    [[nodiscard]] const PlaylistEntryPtr &entry() const { return _entry; }

    [[nodiscard]] double minValue() const { return 0.0; }
    [[nodiscard]] double maxValue() const { return _maxValue; }
    [[nodiscard]] double doubleValue() const { return _doubleValue; }
    // Cheap enough for every tick: repaints only the cursor's old and new place, and only once
    // it has moved by a pixel.
    void setDoubleValue(double seconds);

    // The stretch the loop repeats, shown as a band behind the track; none while no loop is on.
    void setLoopSpan(std::optional<LoopSpan> span);
    [[nodiscard]] std::optional<LoopSpan> loopSpan() const { return _loopSpan; }
    // The loop started again: its band brightens for a moment.
    void markLoopWrap();
    [[nodiscard]] bool loopWrapShown() const { return _wrapShown.isActive(); }

    // The chapters of the file shown (in time order, as media::chaptersWithin gives them); they
    // stay until the next call, whatever setEntry does.
    void setChapters(QList<media::Chapter> chapters);
    [[nodiscard]] const QList<media::Chapter> &chapters() const { return _chapters; }
    // The chapter whose tick lies under a point of the slider, or -1.
    [[nodiscard]] qsizetype chapterTickAt(QPointF point) const;

    [[nodiscard]] const QList<ZeroButtonPtr> &zeroButtons() const { return _zeroButtons; }
    [[nodiscard]] const QList<NoteButtonPtr> &noteButtons() const { return _noteButtons; }
    // Deletes the marker and the first zero equal to its time, then rebuilds the markers.
    void removeZeroButton(ZeroButton *button);
    // Deletes the marker and its note; the other markers stay where they are. The note set is
    // written by the mark editor, else saved with the listening.
    void removeNoteButton(NoteButton *button);
    // The topmost marker shown at a point of the slider, or null.
    [[nodiscard]] TimeSliderButton *markerAt(QPointF point) const;
    // A marker now shows another image.
    void markerImageChanged(const TimeSliderButton &marker);

    // Where a time sits on the track, in the slider's coordinates. Not clamped; every position
    // is 0 while the range is 0.001 s or less.
    [[nodiscard]] double xForTime(double seconds) const;
    // The time under a pointer at x, in the slider's coordinates. Not clamped: the margins
    // give times before 0 and after the end, which the player clamps.
    [[nodiscard]] double timeForPointerX(double x) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    double endPad = 10.0;          // points of margin at each end of the track
    QColor cursorColor = Qt::red;
    double buttonSize = 17.0;      // points, width and height of every marker

protected:
    bool event(QEvent *event) override;
    // A right click on a marker offers to delete its zero or note.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One place where a marker image is painted; markers that share it are painted once.
    struct MarkerSpot {
        QRect frame;
        const QSvgRenderer *image;
        std::size_t order; // stacking: later spots lie over earlier ones
    };

    [[nodiscard]] QRect markerFrame(double seconds) const;
    void deleteZero(const PlaylistEntryPtr &entry, double seconds);
    void deleteNote(const PlaylistEntryPtr &entry, const TextNotePtr &note);
    void discardMarkers();
    void positionPlayer(const QMouseEvent &event);
    void setScrubbing(bool on);
    [[nodiscard]] std::shared_ptr<TimeSliderButton> sharedMarkerAt(QPointF point) const;
    void findMarkerSpots();
    void paintMarkers(QPainter &painter, const QRect &dirty);
    void paintChapterTicks(QPainter &painter, const QRect &dirty);
    [[nodiscard]] const QPixmap &markerPixmap(const QSvgRenderer *image, QSize size);

    QList<ZeroButtonPtr> _zeroButtons;
    QList<NoteButtonPtr> _noteButtons;
    // The marker a pointer gesture began on: it gets the gesture until the release.
    std::shared_ptr<TimeSliderButton> _pressedMarker;
    std::vector<MarkerSpot> _markerSpots; // sorted by left edge
    bool _markerSpotsValid = false;
    std::vector<std::pair<const QSvgRenderer *, QPixmap>> _markerPixmaps;
    PlaylistEntryPtr _entry;
    QList<media::Chapter> _chapters;
    PlayerManager *_player = nullptr;
    MarkEditor *_marks = nullptr;
    std::function<Scrubber *()> _scrubberSource;
    std::function<void()> _updateDisplay;
    double _maxValue = 0.0;
    double _doubleValue = 0.0;
    double _cursorX = 0.0; // where the cursor was last asked to be painted
    std::optional<LoopSpan> _loopSpan;
    QTimer _wrapShown;
};

} // namespace listra
