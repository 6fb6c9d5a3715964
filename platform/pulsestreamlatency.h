#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace listra {

// How long the sound server holds this process's sound: the latency the PulseAudio server
// (PipeWire's pulse server on current desktops) reports for our stream, found among its sink
// inputs by our process id, as the sink's own latency plus what waits in the stream's buffer:
// how long the frame handed over last waits before it is heard, as of the moment it is told.
// Asked ten times a second while we have a stream, and whenever a stream or device of the
// server changes (a stream of ours appears, a device is plugged in, the output moves to another
// one); a server that is not there is looked for every two seconds.
class PulseStreamLatency final {
public:
    // Hears every figure, in seconds, on libpulse's thread as soon as it arrives: none when there
    // is no server or no stream of ours, and none before the first figure of a stream that is
    // new or has moved to another device.
    using Listener = std::function<void(std::optional<double> seconds)>;

    explicit PulseStreamLatency(Listener listener);
    ~PulseStreamLatency();
    PulseStreamLatency(const PulseStreamLatency &) = delete;
    PulseStreamLatency &operator=(const PulseStreamLatency &) = delete;

    // Loads libpulse and starts asking; later calls do nothing. Not on libpulse's thread.
    void start();
    // The last figure; 0 when there was none.
    [[nodiscard]] double seconds() const { return _seconds.load(); }

private:
    class Engine;
    void publish(std::optional<double> seconds);

    Listener _listener;
    std::atomic<double> _seconds{0.0};
    std::unique_ptr<Engine> _engine;
};

} // namespace listra
