#pragma once

#include "playback/audiosource.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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

    // How long after it was rendered the last block is heard: the device's own buffer, or what
    // the sound server says it holds of our sound.
    [[nodiscard]] double latencySeconds() const;
    // The sound server's latency for our stream as it reports it now (see HeardClock); none
    // when there is no server or no stream of ours. Any thread.
    void reportServerLatency(std::optional<double> seconds);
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
