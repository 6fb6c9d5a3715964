#pragma once

#include "playback/audiosource.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace listra {

// Plays sound held in memory once through the shared output: interleaved stereo float frames at
// the output's rate. Main thread; the output renders it on its own thread.
class ClipPlayer final : public QObject, private AudioSource {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClipPlayer)
public:
    explicit ClipPlayer(QObject *parent = nullptr);
    ~ClipPlayer() override;

    // Plays the frames from their start, in place of anything playing; `heard` runs once the
    // last frame has been heard (at once for no frames).
    void play(std::vector<float> frames, std::function<void()> heard);
    // Ends the sound; `heard` is not called.
    void stop();
    [[nodiscard]] bool isPlaying() const { return _playing; }

    // The source this player renders as, as the output's tap names it.
    [[nodiscard]] const AudioSource *outputSource() const { return this; }

private:
    RenderedBlocks render(float *mix, int frames, std::int64_t heardAt) override;
    void rendered(quint64 clip, std::int64_t heardEnd);

    std::vector<float> _frames;
    std::size_t _next = 0;           // the next frame to render; output locked
    std::atomic<quint64> _clip{0};   // which play() the output renders
    bool _playing = false;
    bool _registered = false;
    std::function<void()> _heard;
    QPointer<ClipPlayer> _self; // for calls posted from the output's thread
    QTimer _heardTimer;
};

} // namespace listra
