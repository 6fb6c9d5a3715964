/*
 * Plays one clip at a time and reports when its last frame has been heard. play() swaps the frames
 * in under the output's lock, render() mixes them block by block on the audio thread, and the
 * block that uses up the clip posts rendered() to the main thread, which sets a timer for the
 * moment that block ends. The clip number ties each such post to the frames it was about.
 */
#include "playback/clipplayer.h"

#include "playback/audiooutput.h"
#include "playback/heardclock.h"

#include <algorithm>
#include <utility>

namespace listra {

ClipPlayer::ClipPlayer(QObject *parent) : QObject(parent), _self(this)
{
    _heardTimer.setSingleShot(true);
    _heardTimer.setTimerType(Qt::PreciseTimer);
    connect(&_heardTimer, &QTimer::timeout, this, [this] {
        _playing = false;
        if (auto heard = std::exchange(_heard, nullptr))
            heard();
    });
}

ClipPlayer::~ClipPlayer()
{
    if (_registered)
        AudioOutput::shared().remove(this);
}

void ClipPlayer::play(std::vector<float> frames, std::function<void()> heard)
{
    stop();
    if (frames.size() < std::size_t(AudioOutput::channels)) {
        if (heard)
            heard();
        return;
    }
    AudioOutput &output = AudioOutput::shared();
    if (!_registered) {
        output.add(this);
        _registered = true;
    }
    {
        auto locked = output.lock();
        _frames = std::move(frames);
        _next = 0;
        // The new number makes a rendered() still queued for the previous frames fail its
        // comparison, so it cannot end this clip early.
        ++_clip;
    }
    _heard = std::move(heard);
    _playing = true;
}

void ClipPlayer::stop()
{
    _heardTimer.stop();
    _heard = nullptr;
    _playing = false;
    if (!_registered)
        return;
    auto locked = AudioOutput::shared().lock();
    _frames.clear();
    _next = 0;
    ++_clip;
}

RenderedBlocks ClipPlayer::render(float *mix, int frames, std::int64_t heardAt)
{
    RenderedBlocks sent;
    // Whole stereo frames only: 7 floats give 3 frames, and the odd one is never mixed.
    const std::size_t total = _frames.size() / AudioOutput::channels;
    if (_next >= total)
        return sent;
    const std::size_t n = std::min(total - _next, std::size_t(frames));
    const float *from = _frames.data() + _next * AudioOutput::channels;
    for (std::size_t i = 0; i < n * AudioOutput::channels; ++i)
        mix[i] += from[i];
    const double start = double(_next) / AudioOutput::sampleRate;
    _next += n;
    sent.add({int(n), start, double(_next) / AudioOutput::sampleRate, from, 1.0f, 1.0f});
    if (_next >= total) {
        // The last frame is heard when this block's share of it has been.
        const std::int64_t heardEnd = heardAt + std::int64_t(double(n) / AudioOutput::sampleRate * 1e9);
        QMetaObject::invokeMethod(
            this, [self = _self, clip = _clip.load(), heardEnd] {
                if (self)
                    self->rendered(clip, heardEnd);
            },
            Qt::QueuedConnection);
    }
    return sent;
}

void ClipPlayer::rendered(quint64 clip, std::int64_t heardEnd)
{
    if (clip != _clip.load() || !_playing)
        return;
    // A moment already past gives 0 rather than a negative interval; the division drops fractions,
    // so 2,700,000 ns waits 2 ms.
    const std::int64_t wait = std::max<std::int64_t>(0, heardEnd - HeardClock::now());
    _heardTimer.start(int(wait / 1000000));
}

} // namespace listra
