#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace listra::media {

// Where the frames of an MP3 (MPEG audio layer III) file start, found by stepping from frame
// header to frame header through the file without decoding or demuxing anything: for a clean
// stream the same packets the demuxer would give, a hundredth of the work. The walk starts at a
// frame the demuxer gave (its byte position and timestamp) and counts on from there, each frame
// lasting its samples in the stream's time base; every frame the demuxer is known to give
// (`known`, in order) must be met on the way, where the demuxer has it. It keeps the first frame
// and then one at least `spacing` ticks after the last kept (0: every frame). It gives up
// (nothing) on anything it does not expect (a header that changes format, junk between frames,
// free-format bitrates, a known frame missed), leaving the file to the demuxer.
struct Mp3Frame {
    std::int64_t position;
    std::int64_t timestamp;
};

std::optional<std::vector<Mp3Frame>> walkMp3Frames(const QString &path, Mp3Frame first, int timeBaseNumerator,
                                                   int timeBaseDenominator, std::int64_t spacing,
                                                   const std::vector<Mp3Frame> &known, const std::atomic<bool> &cancel);

} // namespace listra::media
