#pragma once

#include "playback/audiosource.h"

#include <functional>
#include <memory>
#include <mutex>

namespace listra {

// The process's one output device: every player is mixed into it (SDL's dummy driver allows only
// one open device). Opened on first use; when no device can be opened, a clock of its own pulls
// the sources in real time so that playback still advances and ends.
class AudioOutput final {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    static AudioOutput &shared();

    // Adds or removes a source; after remove returns, render is no longer running for it.
    void add(AudioSource *source);
    void remove(AudioSource *source);

    // Held while sources render; a holder can change a source's state between blocks.
    [[nodiscard]] std::unique_lock<std::mutex> lock();

    // How long after a block is rendered its first frame is heard.
    [[nodiscard]] double latencySeconds() const;
    [[nodiscard]] int blockFrames() const;
    [[nodiscard]] bool hasDevice() const;

    // Observes every rendered block of every source on the audio thread (for checks of what was
    // really sent to the device). Pass an empty function to stop.
    using Tap = std::function<void(const AudioSource *source, const RenderedBlock &block)>;
    void setTap(Tap tap);

    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

private:
    AudioOutput();
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace listra
