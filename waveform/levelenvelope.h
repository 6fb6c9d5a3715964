#pragma once

#include <cstdint>
#include <vector>

namespace listra {

// The loudness of a recording in short windows: the mean power of every window of windowFrames
// interleaved 16-bit frames (all channels together), in dB relative to full scale and never below
// floorDecibels. Windows lie on multiples of windowFrames from the start of the track, wherever
// the frames fed begin; a stretch read on its own (a segment of a parallel reading) keeps the
// window it begins inside open, and join() closes it with the end of the stretch before. The
// sums are exact integers, so the values depend neither on how the frames were cut into pieces
// nor on how the track was split.
class LevelEnvelope final {
public:
    static constexpr double windowSeconds = 0.005;
    static constexpr float floorDecibels = -120.0f;

    // firstFrame: the track frame of the first frame that will be appended.
    LevelEnvelope(std::int64_t windowFrames, int channels, std::int64_t firstFrame = 0);

    void append(const std::int16_t *samples, std::int64_t frames);
    // The end of the track: a window left partly filled counts with the frames it has.
    void finish();
    // Appends the envelope of the stretch that follows this one's last frame.
    void join(LevelEnvelope &&next);

    [[nodiscard]] const std::vector<float> &decibels() const { return _decibels; }
    [[nodiscard]] std::vector<float> takeDecibels() { return std::move(_decibels); }

private:
    struct Window {
        std::int64_t sumOfSquares = 0;
        std::int64_t frames = 0;
    };
    void close();
    [[nodiscard]] float decibelsOf(const Window &window) const;

    std::int64_t _windowFrames;
    int _channels;
    // The window being filled, and how far into it the track is (frames before firstFrame count).
    Window _current;
    std::int64_t _filled;
    // The first window, when it began before firstFrame: closed by join(), not here.
    bool _inHead;
    bool _headClosed = false;
    Window _head;
    std::vector<float> _decibels;
};

// The envelope of a whole track, which the phrases are found in.
struct TrackEnvelope {
    std::vector<float> decibels;
    double windowSeconds = 0;
    double totalSeconds = 0;
};

} // namespace listra
