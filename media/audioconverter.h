#pragma once

#include "common/result.h"

#include <cstdint>
#include <memory>

namespace listra::media {

// Converts a stream of interleaved 32-bit float frames to another sample rate and channel count.
// Output frame k stands at input time k / outputRate, so a converter fed from an input frame that
// lies on a common frame of both rates gives, once its filter has settled, the very samples one
// fed from the start gives there. A mono input goes to every output channel at full level; more
// channels than the output has are mixed down without clipping. Not thread-safe.
class AudioConverter {
public:
    virtual ~AudioConverter() = default;

    static Result<std::unique_ptr<AudioConverter>> open(int inputRate, int inputChannels, int outputRate,
                                                        int outputChannels);

    // Converts count input frames; what comes out waits to be taken.
    virtual Status put(const float *frames, std::int64_t count) = 0;
    // The input has ended: the frames the filter still holds come out.
    virtual Status flush() = 0;
    // Output frames waiting to be taken.
    [[nodiscard]] virtual std::int64_t available() const = 0;
    // Moves up to maxFrames waiting frames into out, or drops them when out is null; answers how
    // many.
    virtual std::int64_t take(float *out, std::int64_t maxFrames) = 0;
    // Forgets all input and output, for input that goes on from another place.
    virtual Status clear() = 0;
};

} // namespace listra::media
