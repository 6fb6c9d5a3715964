#pragma once

#include <array>
#include <cstdint>

namespace listra {

// What one source sent to the output in one stretch of a block: how many frames, and the stretch
// of its file (in seconds) those frames were made from.
struct RenderedBlock {
    int frames = 0;
    double sourceStartSeconds = 0;
    double sourceEndSeconds = 0;
    const float *samples = nullptr; // the source's own frames before its volume; valid in the call
    // The gain the frames were mixed with, in a straight line: frame i of n got
    // startGain + (endGain − startGain) × (i + 1) / n.
    float startGain = 1.0f;
    float endGain = 1.0f;
};

// What one source sent in one block: one stretch, or two when the sound had just stopped or
// jumped (the fade-out of where it was, then what it plays now, mixed over it).
struct RenderedBlocks {
    std::array<RenderedBlock, 2> parts{};
    int count = 0;

    void add(const RenderedBlock &block)
    {
        if (block.frames > 0 && count < int(parts.size()))
            parts[std::size_t(count++)] = block;
    }
};

// Something the output device mixes in. render runs on the audio thread with the output
// locked; it adds (never overwrites) up to `frames` stereo float frames into mix. The block's
// first frame is heard at heardAt, in nanoseconds of HeardClock::now().
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual RenderedBlocks render(float *mix, int frames, std::int64_t heardAt) = 0;
};

} // namespace listra
