#pragma once

#include "platform/streamvolume.h"

#include <functional>
#include <memory>
#include <optional>

namespace listra {

// Our stream's volume in the PulseAudio server (PipeWire's pulse server on current desktops):
// the sink input of this process, found by its process id, followed through the server's news
// of its sink inputs, so that a change in the desktop's mixer is heard as it happens.
//
// Calls return at once; the work is done on libpulse's own thread on one connection, made again
// by the next level set after the server went away. A level set while there is no stream of ours
// (before the first sound, or without a server) waits for the stream and is given to it when it
// appears.
class PulseStreamVolume final : public StreamVolume {
public:
    // Hears, on libpulse's thread, the level our stream is at (its loudest channel, 0 while it is
    // muted) when the stream appears, and again whenever something other than setLevel changes
    // it (the mixer); none when the stream or the server is gone.
    using Listener = std::function<void(std::optional<float> level)>;

    explicit PulseStreamVolume(Listener listener);
    // Waits a moment for writes still under way, so that a last change before quitting is kept.
    ~PulseStreamVolume() override;
    PulseStreamVolume(const PulseStreamVolume &) = delete;
    PulseStreamVolume &operator=(const PulseStreamVolume &) = delete;

    // Loads libpulse and starts following our stream; later calls do nothing. Not on libpulse's
    // thread.
    void start();

    // The thread that calls start().
    void setLevel(float level) override;

private:
    class Engine;
    void publish(std::optional<float> level);

    Listener _listener;
    std::optional<float> _levelBeforeStart;
    std::unique_ptr<Engine> _engine;
};

} // namespace listra
