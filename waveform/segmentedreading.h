#pragma once

#include "common/result.h"
#include "media/audiodecoder.h"
#include "waveform/readingmode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace listra {

// Hands the frames [startFrame, endFrame) of a decoder already at startFrame to `take` piece by
// piece (endFrame < 0: to the end of the track), and answers how many frames there were. Stops
// with an error when `cancel` turns true.
using FrameConsumer = std::function<void(const void *frames, std::int64_t count)>;
Result<std::int64_t> readStretch(media::AudioDecoder &decoder, std::int64_t startFrame, std::int64_t endFrame,
                                 const FrameConsumer &take, const std::atomic<bool> *cancel = nullptr);

// The split of a track into segments for reading in parallel.
class SegmentedReading final {
public:
    // Reads one segment from a decoder placed at its start: segment `index` spans
    // [startFrame, endFrame), endFrame < 0 for the last one. Answers the frames it read.
    using ReadSegment = std::function<Result<std::int64_t>(media::AudioDecoder &decoder, std::size_t index,
                                                           std::int64_t startFrame, std::int64_t endFrame)>;

    // Where each segment starts (the first at 0), every start a multiple of alignFrames so that
    // no block of a reduction straddles two segments. Fewer than two starts when the track is too
    // short to gain anything or the decoder cannot jump.
    [[nodiscard]] static std::vector<std::int64_t> plan(const media::AudioDecoder &decoder, std::int64_t alignFrames);

    // Reads every segment on a thread and a decoder of its own, each reopened from `first`,
    // which does not move. Empty when a segment could not be opened or came out shorter than
    // planned: then read in one pass.
    [[nodiscard]] static std::optional<Status> read(const media::AudioDecoder &first, const std::vector<std::int64_t> &startFrames,
                                                    const ReadSegment &readSegment);
};

} // namespace listra
