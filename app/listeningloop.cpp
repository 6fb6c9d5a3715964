#include "app/listeningloop.h"

#include "playback/playermanager.h"

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// The player stops a little short of the file's end; a loop to the end starts again before that.
constexpr double endOfFileMarginSeconds = 0.15;
// Closer than this to the end, the loop starts again at once.
constexpr double dueWithinSeconds = 0.002;

} // namespace

ListeningLoop::ListeningLoop(PlayerManager &player, QObject *parent) : QObject(parent), _player(player)
{
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    // Fired early or late by a little: it starts again when due, or waits the rest.
    connect(&_timer, &QTimer::timeout, this, &ListeningLoop::schedule);
}

void ListeningLoop::start(const LoopSpan &span)
{
    LoopSpan kept = span;
    kept.end = std::min(kept.end, _player.duration() - endOfFileMarginSeconds);
    if (!(kept.end > kept.start)) {
        stop();
        return;
    }
    _span = kept;
    _sawPlaying = _player.isPlaying();
    schedule();
}

void ListeningLoop::stop()
{
    _span.reset();
    _timer.stop();
}

void ListeningLoop::end()
{
    stop();
    emit ended();
}

bool ListeningLoop::checkPaused()
{
    if (_player.isPlaying()) {
        _sawPlaying = true;
        return true;
    }
    if (_sawPlaying) {
        end();
        return false;
    }
    // Turned on while stopped: it waits for the sound to start.
    _timer.stop();
    return true;
}

void ListeningLoop::positionWritten()
{
    if (!_span || _wrapping)
        return;
    if (!_span->holds(_player.time())) {
        end();
        return;
    }
    if (checkPaused())
        schedule();
}

void ListeningLoop::follow()
{
    if (_span && checkPaused())
        schedule();
}

double ListeningLoop::secondsUntilDue() const
{
    const double rate = std::max(0.1, double(_player.rate()));
    // A loop shorter than the lead still plays at least half of each pass.
    const double pass = (_span->end - _span->start) / rate;
    const double lead = _lead ? std::clamp(_lead(), 0.0, pass / 2) : 0.0;
    return (_span->end - _player.time()) / rate - lead;
}

void ListeningLoop::schedule()
{
    if (!_span || !_player.isPlaying())
        return;
    const double seconds = secondsUntilDue();
    if (seconds > dueWithinSeconds) {
        _timer.start(std::max(1, int(std::floor(seconds * 1000))));
        return;
    }
    _wrapping = true;
    _player.setTime(_span->start);
    _wrapping = false;
    emit wrapped();
    schedule();
}

} // namespace listra
