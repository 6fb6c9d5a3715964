#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace listra {

// When the blocks the output renders are heard, in nanoseconds of the steady clock.
//
// Without word from the sound server, a block is heard one device buffer after it is rendered.
// With it, the blocks are laid end to end from the first one (a server may ask for several at
// once and then for none a while), and the server's figure for how long the last frame written
// waits places that line on the clock. The figure is a snapshot that now and then misses a block
// just handed over, so the offset taken is the median of the last few.
class HeardClock final {
public:
    // The clock the times are on.
    [[nodiscard]] static std::int64_t now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    explicit HeardClock(double deviceLatencySeconds);
    // The device's own buffer, once it is known.
    void setDeviceLatencySeconds(double seconds);

    // The output hands over a block of `seconds` at renderedAt; answers when its first frame is
    // heard. Audio thread.
    [[nodiscard]] std::int64_t blockRendered(std::int64_t renderedAt, double seconds);
    // The server's figure at `at`: how long the last frame handed over waits before it is heard;
    // none when there is no server or no stream of ours. Any thread.
    void serverReported(std::int64_t at, std::optional<double> seconds);

    // How long the last block waited between being rendered and being heard.
    [[nodiscard]] double latencySeconds() const;

private:
    void takeOffset();

    mutable std::mutex _mutex;
    std::int64_t _deviceLatency;
    // The end of what was handed over, laid end to end from the first block.
    std::int64_t _lineEnd = 0;
    bool _lineStarted = false;
    // How far the server's figures place the line after itself.
    std::deque<std::int64_t> _offsets;
    std::optional<std::int64_t> _offset;
    std::int64_t _lastLatency;
};

} // namespace listra
