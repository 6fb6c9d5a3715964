/*
 * Passes one take from _recorder to _player: playBack stops the recorder and plays what that
 * returns, while cancel discards it and silences both.
 */
#include "app/drillcomparer.h"

#include <utility>

namespace listra {

DrillComparer::DrillComparer(FailureSink failed, QObject *parent) : QObject(parent), _failed(std::move(failed))
{
    connect(&_recorder, &PulseRecorder::failed, this, [this](const QString &reason) {
        if (_failed)
            _failed(reason);
    });
}

DrillComparer::~DrillComparer() = default;

void DrillComparer::startRecording()
{
    // Playback still running could otherwise sound into the new recording.
    _player.stop();
    _recorder.start();
}

void DrillComparer::playBack(std::function<void()> heard)
{
    _player.play(_recorder.stop(), std::move(heard));
}

void DrillComparer::cancel()
{
    // What was recorded is dropped with the pause it belongs to.
    static_cast<void>(_recorder.stop());
    _player.stop();
}

} // namespace listra
