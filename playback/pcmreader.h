#pragma once

#include "common/result.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace listra {

namespace media {
class AudioConverter;
class AudioDecoder;
struct DecodeDamage;
struct SeekIndex;
} // namespace media

// Decodes a local audio file into the engine's one format: interleaved 32-bit float stereo at
// 44.1 kHz, converting rate and channels when the file has others. Frame indices and seconds
// are in that format. Not thread-safe: one thread uses one reader.
class PcmReader final {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
    // Below this a file is refused as not playable: the resampler turns each of its frames into
    // dozens of output frames, and a header claiming 1 Hz asks for hours of audio per packet.
    static constexpr int minimumSourceRate = 1000;

    static Result<std::unique_ptr<PcmReader>> open(const QString &localPath);
    ~PcmReader();
    PcmReader(const PcmReader &) = delete;
    PcmReader &operator=(const PcmReader &) = delete;

    [[nodiscard]] const QString &path() const { return _path; }
    [[nodiscard]] double durationSeconds() const { return _durationSeconds; }
    [[nodiscard]] std::int64_t totalFrames() const;

    // Up to maxFrames frames; 0 only at the end of the file. The reader holds at most about
    // maxFrames of converted audio besides, whatever the file's rate.
    Result<std::int64_t> read(float *out, std::int64_t maxFrames);
    // What the decoder skipped as damaged so far (see AudioDecoder::damage).
    [[nodiscard]] std::optional<media::DecodeDamage> damage() const;
    // The next frame read is the output frame at this index (clamped to the file).
    Status seekToFrame(std::int64_t frame);

    // The decoder's background seek-index scan (see AudioDecoder): safe on another thread.
    [[nodiscard]] std::shared_ptr<const media::SeekIndex> scanSeekIndex(const std::atomic<bool> &cancel) const;
    void adoptSeekIndex(const media::SeekIndex &index);

private:
    explicit PcmReader(std::unique_ptr<media::AudioDecoder> decoder);

    QString _path;
    std::unique_ptr<media::AudioDecoder> _decoder;
    std::unique_ptr<media::AudioConverter> _converter; // null when the file is already in the engine format
    int _sourceRate = 0;
    int _sourceChannels = 0;
    double _durationSeconds = 0;
    bool _decoderDone = false;
    std::int64_t _skipFrames = 0; // converter output to drop after a seek
    std::vector<float> _scratch;
};

} // namespace listra
