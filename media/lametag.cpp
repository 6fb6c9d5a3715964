/*
 * Finds the tag frame at the start of an MP3 and reads the counts needed to cut encoder delay and
 * padding from its length. It steps over an ID3v2 tag, checks the frame header, which decides
 * where the tag text lies, and then walks the optional fields in their stored order. A file that
 * fails a check gives no tag rather than a half-filled one.
 */
#include "media/lametag.h"

#include <QFile>

#include <cstring>

namespace listra::media {

namespace {

std::uint32_t bigEndian32(const unsigned char *bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

} // namespace

std::optional<LameTag> LameTag::read(const QString &localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;

    LameTag tag;
    // An ID3v2 tag (of any size: it may hold pictures) comes first.
    QByteArray head = file.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
        if ((b[6] | b[7] | b[8] | b[9]) & 0x80)
            return std::nullopt;
        // The size is four digits of seven bits each and leaves out the ten header bytes: 00 00 02
        // 01 means 257, so the audio starts at 267.
        tag.audioOffset = 10 + ((std::int64_t(b[6]) << 21) | (std::int64_t(b[7]) << 14) | (b[8] << 7) | b[9]);
        if (b[5] & 0x10)
            tag.audioOffset += 10; // footer
    }
    if (!file.seek(tag.audioOffset))
        return std::nullopt;
    // Room for the longest case: 4 header bytes, 32 of side information, 120 for the tag with
    // every optional field, 24 up to the end of the padding bytes. The steps below need no bounds
    // checks because of it.
    const QByteArray frame = file.read(4 + 32 + 120 + 24);
    if (frame.size() < 4 + 32 + 120 + 24)
        return std::nullopt;
    const auto *f = reinterpret_cast<const unsigned char *>(frame.constData());

    // Frame header: sync, version, Layer III.
    if (f[0] != 0xFF || (f[1] & 0xE0) != 0xE0 || ((f[1] >> 1) & 3) != 1)
        return std::nullopt;
    const int version = (f[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    if (version == 1)
        return std::nullopt;
    const bool mono = (f[3] >> 6) == 3;
    const bool mpeg1 = version == 3;
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    tag.samplesPerFrame = mpeg1 ? 1152 : 576;

    const unsigned char *xing = f + 4 + sideInfo;
    if (std::memcmp(xing, "Xing", 4) != 0 && std::memcmp(xing, "Info", 4) != 0)
        return std::nullopt;
    const std::uint32_t flags = bigEndian32(xing + 4);
    const unsigned char *field = xing + 8;
    if (!(flags & 1))
        return std::nullopt;
    tag.frames = bigEndian32(field);
    field += 4;
    if (flags & 2) {
        tag.bytes = bigEndian32(field);
        field += 4;
    }
    if (flags & 4)
        field += 100; // table of contents
    if (flags & 8)
        field += 4; // quality

    // The encoder extension: nine bytes of encoder name, then eleven of settings, then the
    // delay and padding as two 12-bit numbers.
    if (std::memcmp(field, "LAME", 4) != 0 && std::memcmp(field, "Lavf", 4) != 0 && std::memcmp(field, "Lavc", 4) != 0)
        return std::nullopt;
    const unsigned char *pads = field + 21;
    // Bytes 24 04 80 make 0x240480: a delay of 0x240 = 576 samples and a padding of 0x480 = 1152.
    const std::uint32_t both = (std::uint32_t(pads[0]) << 16) | (std::uint32_t(pads[1]) << 8) | pads[2];
    tag.startPadding = int(both >> 12);
    tag.endPadding = int(both & 0xFFF);
    if (tag.frames <= 0)
        return std::nullopt;
    return tag;
}

} // namespace listra::media
