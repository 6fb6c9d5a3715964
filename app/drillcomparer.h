#pragma once

#include "app/repetitionrecorder.h"
#include "platform/pulserecorder.h"
#include "playback/clipplayer.h"

#include <QObject>

#include <functional>

namespace listra {

// Compare for the drill: the default input records the listener in a pause, and the recording
// is played back once at its end. It stays in memory. When no input can be recorded, the reason
// goes to `failed`, and the pause plays nothing back. Main thread.
class DrillComparer final : public QObject, public RepetitionRecorder {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrillComparer)
public:
    using FailureSink = std::function<void(const QString &reason)>;
    explicit DrillComparer(FailureSink failed, QObject *parent = nullptr);
    ~DrillComparer() override;

    void startRecording() override;
    void playBack(std::function<void()> heard) override;
    void cancel() override;

    [[nodiscard]] ClipPlayer &player() { return _player; }

private:
    FailureSink _failed;
    PulseRecorder _recorder;
    ClipPlayer _player;
};

} // namespace listra
