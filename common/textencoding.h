#pragma once

#include <QByteArrayView>
#include <QString>

namespace listra {

// Text whose encoding nobody declared (a notes file typed by hand, a tag written by an old
// program) is read as UTF-8 where it is UTF-8 and as the common Western 8-bit encoding elsewhere.
namespace textencoding_detail {

// Windows-1252 for 0x80..0x9F; the five unassigned bytes keep their Latin-1 meaning.
inline constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(windows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when its first byte does
// not begin one (a stray continuation byte, an overlong form, a surrogate, a cut-off end).
inline qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; minimum = 0x80; code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; minimum = 0x800; code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; minimum = 0x10000; code = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace textencoding_detail

// UTF-8, where each byte that begins no valid sequence stands for its Windows-1252 character:
// a file typed in UTF-8 with one stray byte keeps every other character, and a file wholly in
// the common Western 8-bit encoding reads as that encoding.
inline QString fromUtf8OrWindows1252(QByteArrayView bytes, bool *clean = nullptr)
{
    using namespace textencoding_detail;
    bool ignored = true;
    if (!clean)
        clean = &ignored;
    *clean = true;
    QString text;
    text.reserve(bytes.size());
    qsizetype validFrom = 0;
    qsizetype i = 0;
    const auto flushValid = [&] {
        if (i > validFrom)
            text += QString::fromUtf8(bytes.sliced(validFrom, i - validFrom));
    };
    while (i < bytes.size()) {
        const qsizetype length = utf8SequenceLength(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        flushValid();
        *clean = false;
        text += fromWindows1252(bytes.sliced(i, 1));
        ++i;
        validFrom = i;
    }
    flushValid();
    return text;
}

} // namespace listra
