#pragma once

#include "model/playlistentry.h"

#include <QTime>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class QLabel;

namespace listra {

class ArcProgressIndicator;
class Clock;

// The info panel: an analogue clock of the time of day, an arc of how far the position has
// gone through the current file, an arc of what is left of a rest break, and the elapsed
// position as text. refresh() runs on every tick of the listening and repaints only what
// changed.
class InfoViewController final : public QWidget {
    Q_OBJECT
public:
    explicit InfoViewController(QWidget *parent = nullptr);
    ~InfoViewController() override;

    // Brings the four displays up to date. currentEntry may be null and its duration unknown;
    // the file arc is hidden then. restLeft is what is left of the rest break, from 1 (just
    // begun) down to 0; none while no break runs.
    void refresh(const PlaylistEntryPtr &currentEntry, double playerTime, std::optional<double> restLeft);

    // Where the clock takes the time of day from; the local time by default.
    void setClock(std::function<QTime()> now);

    [[nodiscard]] ArcProgressIndicator *entryProgressIndicator() const { return _entryProgressIndicator; }
    [[nodiscard]] Clock *clock() const { return _clock; }
    [[nodiscard]] ArcProgressIndicator *restProgressIndicator() const { return _restProgressIndicator; }
    [[nodiscard]] QLabel *elapsedTimeText() const { return _elapsedTimeText; }

private:
    ArcProgressIndicator *_entryProgressIndicator;
    Clock *_clock;
    ArcProgressIndicator *_restProgressIndicator;
    QLabel *_elapsedTimeText;
    std::function<QTime()> _now;
    // The position the text was last made for; formatting is skipped while it stands still.
    double _shownTime = std::numeric_limits<double>::quiet_NaN();
};

} // namespace listra
