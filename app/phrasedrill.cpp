#include "app/phrasedrill.h"

#include "app/repetitionrecorder.h"
#include "model/marknavigation.h"
#include "playback/playermanager.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// Closer than this to the end, the pass ends at once.
constexpr double dueWithinSeconds = 0.002;

} // namespace

PhraseDrill::PhraseDrill(PlayerManager &player, QObject *parent) : QObject(parent), _player(player)
{
    _passTimer.setSingleShot(true);
    _passTimer.setTimerType(Qt::PreciseTimer);
    // Fired early or late by a little: it ends the pass when due, or waits the rest.
    connect(&_passTimer, &QTimer::timeout, this, &PhraseDrill::schedule);
    _pauseTimer.setSingleShot(true);
    _pauseTimer.setTimerType(Qt::PreciseTimer);
    connect(&_pauseTimer, &QTimer::timeout, this, &PhraseDrill::pauseOver);
}

PhraseDrill::~PhraseDrill()
{
    stop();
}

bool PhraseDrill::start(const PhraseList &phrases, const Settings &settings)
{
    stop();
    const std::optional<std::size_t> at = phraseIndexAt(phrases, _player.time());
    if (!at)
        return false;
    _phrases = phrases;
    _settings = settings;
    _settings.repeats = std::max(1, _settings.repeats);
    _index = *at;
    _pass = 1;
    playPass();
    return true;
}

void PhraseDrill::stop()
{
    if (_recorder && isPausing())
        _recorder->cancel();
    _phase = Phase::off;
    _passTimer.stop();
    _pauseTimer.stop();
}

void PhraseDrill::end()
{
    stop();
    emit ended();
}

double PhraseDrill::pauseSeconds() const
{
    if (_phrases.empty())
        return minimumPauseSeconds;
    const double rate = std::max(0.1, double(_player.rate()));
    const double heard = (phrase().end - phrase().start) / rate;
    return std::max(minimumPauseSeconds, _settings.pauseFactor * heard);
}

void PhraseDrill::playPass()
{
    _phase = Phase::playing;
    _moving = true;
    _player.setTime(phrase().start);
    _moving = false;
    _player.start();
    emit passStarted();
    schedule();
}

void PhraseDrill::endPass()
{
    _passTimer.stop();
    // Not the user's pause: the position stays where the phrase ended.
    _player.pause();
    _phase = Phase::pausing;
    if (_recorder)
        _recorder->startRecording();
    _pauseTimer.start(int(std::lround(pauseSeconds() * 1000)));
}

void PhraseDrill::pauseOver()
{
    if (_phase != Phase::pausing)
        return;
    if (!_recorder) {
        goOn();
        return;
    }
    _phase = Phase::comparing;
    // The recorder may call back at once, or after the drill was stopped and started anew.
    QPointer<PhraseDrill> self(this);
    const std::size_t index = _index;
    const int pass = _pass;
    _recorder->playBack([self, index, pass] {
        if (self && self->_phase == Phase::comparing && self->_index == index && self->_pass == pass)
            self->goOn();
    });
}

void PhraseDrill::goOn()
{
    if (_pass < _settings.repeats) {
        ++_pass;
    } else if (_index + 1 < _phrases.size()) {
        ++_index;
        _pass = 1;
    } else {
        // Past the last phrase the file plays on, and its end is the end of the drill.
        _phase = Phase::playingOut;
        _player.start();
        return;
    }
    playPass();
}

void PhraseDrill::positionWritten()
{
    if (_phase == Phase::off || _moving)
        return;
    const double t = _player.time();
    if (_phase == Phase::playingOut || t < phrase().start || t > phrase().end) {
        end();
        return;
    }
    if (_phase == Phase::playing)
        schedule();
}

void PhraseDrill::follow()
{
    if ((_phase == Phase::playing || _phase == Phase::playingOut) && !_player.isPlaying()) {
        end();
        return;
    }
    if (_phase == Phase::playing)
        schedule();
}

double PhraseDrill::secondsUntilDue() const
{
    const double rate = std::max(0.1, double(_player.rate()));
    // A phrase shorter than the lead still plays at least half of each pass.
    const double pass = (phrase().end - phrase().start) / rate;
    const double lead = _lead ? std::clamp(_lead(), 0.0, pass / 2) : 0.0;
    return (phrase().end - _player.time()) / rate - lead;
}

void PhraseDrill::schedule()
{
    if (_phase != Phase::playing || !_player.isPlaying())
        return;
    const double seconds = secondsUntilDue();
    if (seconds > dueWithinSeconds) {
        _passTimer.start(std::max(1, int(std::floor(seconds * 1000))));
        return;
    }
    endPass();
}

} // namespace listra
