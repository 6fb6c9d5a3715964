#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace listra::media {

// The gapless information an MP3 encoder leaves in the Xing/Info frame at the start of the
// file: how many frames follow and how many samples of delay and padding they carry.
struct LameTag {
    std::int64_t frames = 0;        // audio frames after the tag frame
    int samplesPerFrame = 0;        // 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
    int startPadding = 0;           // encoder delay, samples
    int endPadding = 0;             // samples added after the end
    std::int64_t audioOffset = 0;   // where the tag frame starts (after an ID3v2 tag)
    std::optional<std::int64_t> bytes; // length of the MP3 data as the encoder wrote it

    // None when the file does not start (after ID3v2) with a Layer III frame holding a Xing or
    // Info tag with a frame count and an encoder extension.
    [[nodiscard]] static std::optional<LameTag> read(const QString &localPath);
};

} // namespace listra::media
