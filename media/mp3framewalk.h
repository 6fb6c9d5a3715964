#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace listra::media {

// Where every frame of an MP3 (MPEG audio layer III) file starts, found by stepping from frame
// header to frame header through the file without decoding or demuxing anything: for a clean
// stream the same packets the demuxer would give, a hundredth of the work. The walk starts at a
// frame the demuxer gave (its byte position and timestamp) and counts on from there, each frame
// lasting its samples in the stream's time base. It gives up (nothing) on anything it does not
// expect (a header that changes format, junk between frames, free-format bitrates), leaving the
// file to the demuxer.
struct Mp3Frame {
    std::int64_t position;
    std::int64_t timestamp;
};

std::optional<std::vector<Mp3Frame>> walkMp3Frames(const QString &path, std::int64_t firstPosition,
                                                   std::int64_t firstTimestamp, int timeBaseNumerator,
                                                   int timeBaseDenominator, const std::atomic<bool> &cancel);

} // namespace listra::media
