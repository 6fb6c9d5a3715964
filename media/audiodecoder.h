#pragma once

#include "common/result.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace listra::media {

enum class SampleFormat { Float32, Int16 };

// Seek points of a whole file, found by reading its container without decoding.
struct SeekIndex;

// A scan of a file's seek points under way on a thread of its own, which the decoders of a
// parallel reading share: each waits only until the scan has passed its own start.
class SeekPointScan {
public:
    virtual ~SeekPointScan() = default;
};

struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
    SampleFormat sampleFormat = SampleFormat::Float32;
    [[nodiscard]] int bytesPerFrame() const
    {
        return channels * (sampleFormat == SampleFormat::Float32 ? 4 : 2);
    }
};

// Audio that read() could not decode and passed over, as players do: the position of the
// first bad packet (or of an end that could not be read) and why, and how often it happened.
struct DecodeDamage {
    double firstSeconds = 0;
    QString reason;
    int count = 0;

    // "damaged audio skipped at 1:23.4: REASON", and how often more.
    [[nodiscard]] QString description() const
    {
        const auto tenths = static_cast<long long>(firstSeconds * 10);
        QString text = QStringLiteral("damaged audio skipped at %1:%2.%3: %4")
                           .arg(tenths / 600)
                           .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
                           .arg(tenths % 10)
                           .arg(reason);
        if (count == 2)
            text += QStringLiteral(" (and once more)");
        else if (count > 2)
            text += QStringLiteral(" (and %1 more times)").arg(count - 1);
        return text;
    }
};

// Decodes the first audio track of a local file into interleaved frames at the track's own
// rate and channel count. Not thread-safe: one thread uses one decoder.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // Only local regular files of audio formats open; anything else gives a readable error.
    static Result<std::unique_ptr<AudioDecoder>> open(const QString &localPath,
                                                      SampleFormat format = SampleFormat::Float32);

    // Another decoder of the same file, positioned exactly at frame. It shares what this one
    // measured at its open and knows about the file near frame, so it opens and seeks faster
    // than open() + seekToFrame(); it may then be used on another thread.
    // With a scan (startSeekPointScan), it takes the seek points near frame from there, once
    // the scan has found them, instead of reading its own way to frame.
    [[nodiscard]] virtual Result<std::unique_ptr<AudioDecoder>> reopenAt(std::int64_t frame,
                                                                         SeekPointScan *scan = nullptr) const
    {
        (void)frame;
        (void)scan;
        return Error{QStringLiteral("this decoder cannot be reopened")};
    }
    // Starts reading the seek points of the whole file for decoders reopened at places far into
    // it; null when the format needs no scan to jump.
    [[nodiscard]] virtual std::shared_ptr<SeekPointScan> startSeekPointScan() const { return nullptr; }

    [[nodiscard]] virtual AudioFormat format() const = 0;
    // Frames of the whole track as decoding yields them (encoder delay and padding removed).
    [[nodiscard]] virtual std::int64_t totalFrames() const = 0;
    [[nodiscard]] virtual double durationSeconds() const = 0;

    // Decodes up to maxFrames interleaved frames into out (format().bytesPerFrame() each).
    // Answers the number of frames written; 0 only at the end of the track. A packet that does
    // not decode is skipped (see damage()); a file that yields no audio at all does not open.
    virtual Result<std::int64_t> read(void *out, std::int64_t maxFrames) = 0;
    // What read() has skipped so far; empty for an undamaged file.
    [[nodiscard]] virtual std::optional<DecodeDamage> damage() const { return std::nullopt; }

    // Moves so that the next read starts exactly at this frame (clamped to the track).
    virtual Status seekToFrame(std::int64_t frame) = 0;
    // Whether seekToFrame jumps (true) or may have to decode its way from an earlier point,
    // as for containers whose timestamps are coarser than one sample.
    [[nodiscard]] virtual bool seeksQuickly() const { return true; }

    // Demuxers without a stored index (MP3 among them) read their way from the last point
    // they know to a seek target, which far into a long file takes a tenth of a second or
    // more. scanSeekIndex reads the whole container on a demuxer of its own and answers the
    // seek points; it may run on another thread while this decoder is in use, and gives up
    // (nullptr) when cancel turns true. Null too when the format needs no scan.
    [[nodiscard]] virtual std::shared_ptr<const SeekIndex> scanSeekIndex(const std::atomic<bool> &cancel) const
    {
        (void)cancel;
        return nullptr;
    }
    // Takes over the points of a scan, so that later seeks jump straight to their target.
    virtual void adoptSeekIndex(const SeekIndex &index) { (void)index; }
    // The frame index of the next frame read() will give.
    [[nodiscard]] virtual std::int64_t position() const = 0;
};

} // namespace listra::media
