/*
 * Finds frame starts by arithmetic on the headers. parseHeader turns four bytes into a frame
 * length and format. walkMp3Frames takes the first frame's format as the rule for the file, then
 * adds each length to the position and a fixed tick count to the timestamp, checking off the known
 * frames as it passes them. The walk ends at the end of the file or at a trailing tag, and a
 * caller gets either a finished list or nothing, so a partial walk never looks like a result.
 */
#include "media/mp3framewalk.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace listra::media {

namespace {

// The length counts the four header bytes too, so a frame's position plus bytes is where the next
// header must stand.
struct Header {
    int version;      // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int sampleRate;
    int samples;      // per frame
    int bytes;        // the whole frame
    bool channelsMono;
};

// The header at p, if it is one of a layer III frame with a stated bitrate.
std::optional<Header> parseHeader(const unsigned char *p)
{
    // The sync mark is eleven set bits: the whole first byte and the top three of the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Layer III is coded as 1. Turning away the reserved values here also keeps the table lookups
    // below in range: bitrateIndex is 1 to 14 and rateIndex 0 to 2 from here on.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> mpeg1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> mpeg2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> rates{44100, 48000, 32000};
    const int kbits = version == 3 ? mpeg1[std::size_t(bitrateIndex)] : mpeg2[std::size_t(bitrateIndex)];
    // The lower versions halve and quarter the rate: 44100 becomes 22050 for MPEG-2 and 11025 for
    // MPEG-2.5.
    const int sampleRate = rates[std::size_t(rateIndex)] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int samples = version == 3 ? 1152 : 576;
    Header header;
    header.version = version;
    header.sampleRate = sampleRate;
    header.samples = samples;
    // Multiplying before dividing keeps the rounding right: 128 kbit/s at 44100 Hz gives 144 * 128
    // * 1000 / 44100 = 417, or 418 with padding.
    header.bytes = samples / 8 * kbits * 1000 / sampleRate + padding;
    header.channelsMono = (p[3] >> 6) == 3;
    return header;
}

} // namespace

std::optional<std::vector<Mp3Frame>> walkMp3Frames(const QString &path, Mp3Frame first, int timeBaseNumerator,
                                                   int timeBaseDenominator, std::int64_t spacing,
                                                   const std::vector<Mp3Frame> &known, const std::atomic<bool> &cancel)
{
    const std::int64_t firstPosition = first.position;
    const std::int64_t firstTimestamp = first.timestamp;
    QFile file(path);
    if (firstPosition < 0 || timeBaseNumerator <= 0 || timeBaseDenominator <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    constexpr qint64 blockBytes = 1 << 18;
    std::vector<unsigned char> block(static_cast<std::size_t>(blockBytes));
    qint64 blockStart = 0;
    qint64 blockLength = 0;
    // The four header bytes at a position, read block by block.
    auto headerAt = [&](qint64 position) -> const unsigned char * {
        // A header that straddles the end of the block also causes a new read, starting at that
        // header. The returned pointer holds only until the next such read.
        if (position < blockStart || position + 4 > blockStart + blockLength) {
            if (!file.seek(position))
                return nullptr;
            blockStart = position;
            // A failed read returns -1, which counts as an empty block and so as no header.
            blockLength = std::max<qint64>(0, file.read(reinterpret_cast<char *>(block.data()), blockBytes));
            if (blockLength < 4)
                return nullptr;
        }
        return block.data() + (position - blockStart);
    };

    const unsigned char *firstHeader = headerAt(firstPosition);
    const std::optional<Header> format = firstHeader ? parseHeader(firstHeader) : std::nullopt;
    if (!format)
        return std::nullopt;
    // Each frame's samples in the time base; only a whole number of ticks counts exactly.
    const std::int64_t ticksTimesNumerator = std::int64_t(format->samples) * timeBaseDenominator;
    const std::int64_t perSecond = std::int64_t(format->sampleRate) * timeBaseNumerator;
    // With 1152 samples at 44100 Hz, a time base of 1/14112000 gives exactly 368640 ticks a frame,
    // while 1/1000 leaves a remainder and would drift.
    if (ticksTimesNumerator % perSecond != 0)
        return std::nullopt;
    const std::int64_t frameTicks = ticksTimesNumerator / perSecond;

    std::vector<Mp3Frame> frames;
    auto nextKnown = known.begin();
    qint64 position = firstPosition;
    std::int64_t timestamp = firstTimestamp;
    for (std::uint64_t walked = 0;; ++walked) {
        // Cancelling is looked at before the first frame and then once in 4096 frames; the caller
        // gets nothing, as for a failure.
        if ((walked & 4095) == 0 && cancel.load(std::memory_order_relaxed))
            return std::nullopt;
        if (position + 4 > size)
            break;
        const unsigned char *bytes = headerAt(position);
        if (!bytes)
            return std::nullopt;
        const std::optional<Header> header = parseHeader(bytes);
        if (!header) {
            // The tags that may follow the audio end the walk; anything else is left to the demuxer.
            if (std::memcmp(bytes, "TAG", 3) == 0 || std::memcmp(bytes, "APET", 4) == 0 || std::memcmp(bytes, "LYRI", 4) == 0)
                break;
            return std::nullopt;
        }
        // The samples per frame follow from the version, so frameTicks holds for each frame that
        // passes here. The bitrate may change from frame to frame.
        if (header->version != format->version || header->sampleRate != format->sampleRate
            || header->channelsMono != format->channelsMono)
            return std::nullopt;
        if (position + header->bytes > size)
            break; // a last frame cut short: the demuxer decides what it is
        // A known frame that falls between two walked ones is caught at the later one: with frames
        // at 0 and 1152, one known at 500 fails at 1152.
        for (; nextKnown != known.end() && nextKnown->timestamp <= timestamp; ++nextKnown) {
            if (nextKnown->timestamp < timestamp || nextKnown->position != position)
                return std::nullopt;
        }
        // Spacing counts from the last frame kept: with 1152 ticks a frame and a spacing of 3000,
        // those at 0, 3456 and 6912 are kept.
        if (frames.empty() || timestamp - frames.back().timestamp >= spacing)
            frames.push_back({position, timestamp});
        // An accepted frame is at least 24 bytes long (8 kbit/s at 24000 Hz), so the walk moves on
        // at each step and comes to an end.
        position += header->bytes;
        timestamp += frameTicks;
    }
    // A known frame beyond the walk's end: the demuxer found more than the walk.
    if (nextKnown != known.end())
        return std::nullopt;
    return frames;
}

} // namespace listra::media
