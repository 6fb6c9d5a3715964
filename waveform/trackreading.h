#pragma once

#include "common/result.h"
#include "media/audiodecoder.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace listra {

// One decode of a track (16-bit PCM) that feeds what is asked of it: the waveform's block levels
// (LevelReducer), the level envelope the phrases are found in (LevelEnvelope), or both, so that
// a file that becomes current is read once for its picture and its phrases.
class TrackReading final {
public:
    struct Wanted {
        // Samples per waveform value; 0: no levels.
        std::int64_t samplesPerPixel = 0;
        float noiseFloor = -50.0f;
        // Frames per envelope window; 0: no envelope.
        std::int64_t envelopeWindowFrames = 0;
    };

    struct Read {
        std::vector<float> levels; // dB, unscaled
        float sampleMax = -std::numeric_limits<float>::infinity();
        std::vector<float> envelope; // dB per window
        std::int64_t frames = 0;
        std::optional<media::DecodeDamage> damage;
    };

    // Frames [startFrame, endFrame) (endFrame < 0: to the end of the track) of a decoder already
    // at startFrame, in one pass.
    [[nodiscard]] static Result<Read> readOnce(media::AudioDecoder &decoder, std::int64_t startFrame,
                                               std::int64_t endFrame, const Wanted &wanted,
                                               const std::atomic<bool> *cancel = nullptr);

    // The whole track in segments read at once on threads of their own, joined into exactly what
    // one pass gives. Empty when the track is too short to gain anything, or a segment could not
    // be opened or came out short: then read it in one pass (the decoder may have moved).
    [[nodiscard]] static std::optional<Result<Read>> readInParallel(media::AudioDecoder &decoder, const Wanted &wanted,
                                                                    const std::atomic<bool> *cancel = nullptr);
};

} // namespace listra
