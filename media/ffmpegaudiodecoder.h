#pragma once

#include "media/audiocontainer.h"
#include "media/audiodecoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace listra::media {

// AudioDecoder over libavcodec and libswresample. Positions are counted from the first
// sample decoding yields, so encoder delay and padding never show up as frames.
class FfmpegAudioDecoder final : public AudioDecoder {
public:
    ~FfmpegAudioDecoder() override;

    static Result<std::unique_ptr<FfmpegAudioDecoder>> create(const QString &localPath, SampleFormat format);

    [[nodiscard]] Result<std::unique_ptr<AudioDecoder>> reopenAt(std::int64_t frame,
                                                                 SeekPointScan *scan = nullptr) const override;
    [[nodiscard]] std::shared_ptr<SeekPointScan> startSeekPointScan() const override;
    [[nodiscard]] AudioFormat format() const override { return _format; }
    [[nodiscard]] std::int64_t totalFrames() const override { return _totalFrames; }
    [[nodiscard]] double durationSeconds() const override;
    Result<std::int64_t> read(void *out, std::int64_t maxFrames) override;
    Status seekToFrame(std::int64_t frame) override;
    [[nodiscard]] std::optional<DecodeDamage> damage() const override { return _damage; }
    [[nodiscard]] std::int64_t position() const override { return _position; }
    [[nodiscard]] bool seeksQuickly() const override { return _timestampsPerSample; }
    [[nodiscard]] std::shared_ptr<const SeekIndex> scanSeekIndex(const std::atomic<bool> &cancel) const override;
    void adoptSeekIndex(const SeekIndex &index) override;

private:
    explicit FfmpegAudioDecoder(QString path) : _path(std::move(path)) {}

    enum class Decoded { Frame, End };
    // What a packet that does not decode does: fail the call, or get skipped, noted as damage
    // on the straight way through the file and quietly where a seek decodes its way in.
    enum class OnError { Fail, Skip, SkipAndNote };

    Status openStreams();
    void closeStreams();
    Result<Decoded> decodeFrame(OnError onError);
    void noteDamage(int code, const char *what);
    Status convertFrame(std::int64_t skipFrames);
    [[nodiscard]] std::int64_t framePositionOrUnknown() const;
    Status seekContainer(std::int64_t timestamp);
    Result<std::int64_t> measureTotalFrames();
    // The length from an MP3's encoder tag, when the demuxer agrees with it.
    [[nodiscard]] std::optional<std::int64_t> gaplessMp3Frames() const;
    Status rewind();
    Status decodeUntil(std::int64_t frame, bool positionsFromTimestamps);
    Status countForwardTo(std::int64_t frame);
    Error decodeError(int code, const char *what) const;

    QString _path;
    std::unique_ptr<AudioContainer> _container;
    AVCodecContext *_codec = nullptr;
    AVPacket *_packet = nullptr;
    AVFrame *_frame = nullptr;
    SwrContext *_swr = nullptr;
    int _swrInputFormat = -1;
    std::uint64_t _swrInputLayoutHash = 0;

    AudioFormat _format;
    std::int64_t _totalFrames = 0;
    std::int64_t _position = 0;
    // Timestamp (stream time base) of the first sample decoding yields; 0 until known.
    std::int64_t _originTimestamp = 0;
    bool _drained = false;
    // Timestamps resolve single samples, so a seek can land by them.
    bool _timestampsPerSample = true;
    // Where read() stops even if the decoder yields more (trimmed end padding).
    std::int64_t _readLimit = INT64_MAX;

    std::optional<DecodeDamage> _damage;
    std::int64_t _lastPacketTimestamp = INT64_MIN; // of the packet sent last; AV_NOPTS_VALUE when it had none

    // Converted frames not yet handed out.
    std::vector<std::uint8_t> _pending;
    std::size_t _pendingOffset = 0;
};

} // namespace listra::media
