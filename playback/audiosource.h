#pragma once

#include <cstdint>

namespace listra {

// What one source sent to the output in one block: how many frames, and the stretch of its
// file (in seconds) those frames were made from.
struct RenderedBlock {
    int frames = 0;
    double sourceStartSeconds = 0;
    double sourceEndSeconds = 0;
    const float *samples = nullptr; // the source's own frames before its volume; valid in the call
};

// Something the output device mixes in. render runs on the audio thread with the output
// locked; it adds (never overwrites) up to `frames` stereo float frames into mix. The block's
// first frame is heard at heardAt, in nanoseconds of HeardClock::now().
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual RenderedBlock render(float *mix, int frames, std::int64_t heardAt) = 0;
};

} // namespace listra
