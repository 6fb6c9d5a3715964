/*
 * Opens a binary property list held in memory and answers questions about single objects by their
 * index. parse() checks the header, the trailer and the offset table once; after that locate()
 * turns an index into a kind, a body and a length inside the object area, and the accessors decode
 * from there. Inline accessors settle the common short forms and come to the Slow methods for the
 * rest. The spent budget and the remembered keys change inside const methods, so two threads must
 * not use one reader at once.
 */
#include "model/bplistreader.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace listra::plist {

namespace {

constexpr int headerSize = 8;
constexpr int trailerSize = 32;

double doubleFromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatFromBits(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The trailer and the offset table sit at the end of the file: when they do not hold, the file
// was most likely cut short (a copy or a write that stopped), which is what the user is told.
Error damaged(const char *what)
{
    return Error{QStringLiteral("The file is cut short or damaged (%1).").arg(QLatin1StringView(what))};
}

} // namespace

// body points past the marker and any length header; count is the length in the object's own
// units (bytes, UTF-16 units, refs, dictionary pairs), or the byte width of a number.
struct BinaryPlistReader::Object {
    Kind kind = Kind::Invalid;
    quint8 type = 0;
    const uchar *body = nullptr;
    quint64 count = 0;
};

Result<BinaryPlistReader> BinaryPlistReader::parse(QByteArray bytes, Limits limits)
{
    const quint64 size = quint64(bytes.size());
    if (size == 0)
        return Error{QStringLiteral("The file is empty.")};
    // The smallest file has one object byte and one offset byte: 8 + 1 + 1 + 32 = 42 bytes. This
    // also keeps the trailer reads below inside the array.
    if (size < quint64(headerSize + 1 + 1 + trailerSize))
        return Error{QStringLiteral("The file is cut short (too short to be a binary property list).")};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (std::memcmp(data, "bplist00", headerSize) != 0)
        return Error{QStringLiteral("The file is not a binary property list.")};

    const uchar *trailer = data + size - trailerSize;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = detail::readBigEndian(trailer + 8, 8);
    const quint64 top = detail::readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = detail::readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8)
        return damaged("the offset size is out of range");
    if (refSize < 1 || refSize > 8)
        return damaged("the reference size is out of range");
    if (objectCount == 0)
        return damaged("it has no objects");
    // Staying below invalidRef lets each index fit a Ref without meeting the sentinel, and keeps
    // objectCount * offsetSize far from overflow: less than 2^32 times at most 8.
    if (objectCount > limits.maxObjects || objectCount >= invalidRef)
        return damaged("it has too many objects");
    if (top >= objectCount)
        return damaged("the top object is out of range");
    const quint64 tableEnd = size - trailerSize;
    // tableOffset is compared with tableEnd first, or the subtraction would wrap to a huge room
    // and admit the table. The lower bound of 9 leaves space for at least one object byte.
    if (tableOffset < quint64(headerSize + 1) || tableOffset > tableEnd
        || objectCount * quint64(offsetSize) > tableEnd - tableOffset)
        return damaged("the offset table lies outside the file");

    const uchar *table = data + tableOffset;
    // Each entry is loaded as 8 bytes and shifted down: 2-byte offsets need 64 - 16 = 48. The load
    // at the last entry runs past the table into the trailer, which has bytes to spare.
    const int offsetShift = 64 - 8 * offsetSize;
    bool offsetsInside = true;
    for (quint64 i = 0; i < objectCount; ++i) {
        const quint64 offset = detail::readBigEndianPadded(table + i * quint64(offsetSize), offsetShift);
        // One unsigned comparison tests both ends: an offset of 3 minus 8 wraps to a huge number
        // and fails like one past the end. objectAt() relies on this test and does not repeat it.
        offsetsInside &= offset - headerSize < tableOffset - headerSize; // 8 <= offset < tableOffset
    }
    if (!offsetsInside)
        return damaged("an object offset lies outside the objects");

    BinaryPlistReader reader;
    reader._bytes = std::move(bytes);
    reader._data = reinterpret_cast<const uchar *>(reader._bytes.constData());
    reader._objectsEnd = tableOffset;
    reader._offsetTable = reader._data + tableOffset;
    reader._objectCount = quint32(objectCount);
    reader._root = Ref(top);
    reader._offsetSize = quint8(offsetSize);
    reader._offsetShift = quint8(offsetShift);
    reader._refSize = quint8(refSize);
    reader._limits = limits;
    const quint64 factor = limits.decodedFactor;
    // A 1000-byte file under the default factor of 8 gets 8 * 1000 + 4096 = 12096. A product that
    // would overflow is replaced by the maximum less one, which leaves overspent() room to store
    // _budget + 1.
    reader._budget = factor != 0 && size > (std::numeric_limits<quint64>::max() - budgetSlack) / factor
                         ? std::numeric_limits<quint64>::max() - 1
                         : factor * size + budgetSlack;
    return reader;
}

// Inlined into every accessor: it is the whole cost of most of them.
[[gnu::always_inline]] inline bool BinaryPlistReader::locate(Ref ref, Object &object) const
{
    if (ref >= _objectCount)
        return false;
    const quint64 offset = detail::readBigEndian(_offsetTable + std::size_t(ref) * _offsetSize, _offsetSize);
    if (offset < quint64(headerSize) || offset >= _objectsEnd)
        return false;
    const uchar *p = _data + offset;
    const quint64 available = _objectsEnd - offset - 1; // bytes after the marker
    const quint8 type = p[0] >> 4;
    const quint8 info = p[0] & 0x0F;
    object.type = type;
    object.body = p + 1;

    auto fixed = [&](Kind kind, quint64 width) {
        if (width > available)
            return false;
        object.kind = kind;
        object.count = width;
        return true;
    };
    switch (type) {
    case 0x0:
        object.count = 0;
        if (info == 0x0)
            object.kind = Kind::Null;
        else if (info == 0x8 || info == 0x9)
            object.kind = Kind::Bool;
        else if (info == 0xF)
            object.kind = Kind::Other; // fill byte
        else
            return false;
        return true;
    case 0x1:
        return info <= 4 && fixed(Kind::Integer, quint64(1) << info);
    case 0x2:
        return (info == 2 || info == 3) && fixed(Kind::Real, quint64(1) << info);
    case 0x3:
        return info == 3 && fixed(Kind::Date, 8);
    case 0x8:
        return fixed(Kind::Uid, quint64(info) + 1);
    default:
        break;
    }

    Kind kind;
    quint64 unit;
    switch (type) {
    case 0x4: kind = Kind::Data; unit = 1; break;
    case 0x5: kind = Kind::String; unit = 1; break;
    case 0x6: kind = Kind::String; unit = 2; break;
    case 0x7: kind = Kind::Other; unit = 1; break; // UTF-8 string, not written by anyone we read
    case 0xA: kind = Kind::Array; unit = _refSize; break;
    case 0xB:
    case 0xC: kind = Kind::Other; unit = _refSize; break; // sets
    case 0xD: kind = Kind::Dict; unit = 2 * quint64(_refSize); break;
    default: return false;
    }
    quint64 count = info;
    quint64 room = available;
    // For the bytes 5F 10 14, the length marker 0x10 gives a width of 1 and the count is 0x14 =
    // 20; the body moves on by 2 and room shrinks by 2.
    if (info == 0xF) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        if (room < 1)
            return false;
        const uchar lengthMarker = object.body[0];
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0F) > 3)
            return false;
        const int width = 1 << (lengthMarker & 0x0F);
        if (quint64(width) > room - 1)
            return false;
        count = detail::readBigEndian(object.body + 1, width);
        if (width == 8 && (count >> 63) != 0)
            return false;
        object.body += 1 + width;
        room -= 1 + quint64(width);
    }
    // Dividing avoids the overflow that count * unit could have. With 2-byte references a
    // dictionary unit is 4, so a room of 10 holds 10 / 4 = 2 pairs and a count of 3 is refused.
    // The 32-bit cap lets the views keep the count as quint32.
    if (count > room / unit || count > 0xFFFFFFFFu)
        return false;
    object.kind = kind;
    object.count = count;
    return true;
}

bool BinaryPlistReader::overspent() const
{
    // Puts the total just past the budget, so failed() stays true and even a charge of 1 is
    // refused from here on. The text is set at the first failure only.
    if (!failed()) {
        _spent = _budget + 1;
        _errorText = QStringLiteral("The binary property list expands to far more than its own size.");
    }
    return false;
}

Kind BinaryPlistReader::kind(Ref ref) const
{
    Object object;
    return locate(ref, object) ? object.kind : Kind::Invalid;
}

std::optional<qint64> BinaryPlistReader::integerSlow(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::Integer)
        return std::nullopt;
    switch (object.count) {
    case 1:
    case 2:
    case 4:
        // Zero-extended, so the single byte FF reads as 255, while eight bytes of FF read as -1
        // below.
        return qint64(detail::readBigEndian(object.body, int(object.count)));
    case 8:
        return qint64(detail::readBigEndian(object.body, 8));
    default: {
        // 128-bit two's complement: representable when the high half only extends the sign.
        const quint64 high = detail::readBigEndian(object.body, 8);
        const quint64 low = detail::readBigEndian(object.body + 8, 8);
        const bool negative = (low >> 63) != 0;
        // With a high half of zero, a low half of 2^63 counts as negative and is refused, since
        // 9223372036854775808 does not fit qint64.
        if (high != (negative ? ~quint64(0) : quint64(0)))
            return std::nullopt;
        return qint64(low);
    }
    }
}

std::optional<double> BinaryPlistReader::realSlow(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::Real)
        return std::nullopt;
    if (object.count == 4)
        return double(floatFromBits(quint32(detail::readBigEndian(object.body, 4))));
    return doubleFromBits(detail::readBigEndian(object.body, 8));
}

std::optional<quint64> BinaryPlistReader::uid(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::Uid || object.count > 8)
        return std::nullopt;
    return detail::readBigEndian(object.body, int(object.count));
}

std::optional<QString> BinaryPlistReader::string(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::String)
        return std::nullopt;
    const quint64 bytes = object.type == 0x5 ? object.count : object.count * 2;
    // Charged before anything is allocated; the extra 1 makes empty strings cost something too.
    // Ten UTF-16 units cost 10 * 2 + 1 = 21.
    if (!charge(bytes + 1))
        return std::nullopt;
    const auto length = qsizetype(object.count);
    if (object.type == 0x5)
        return QString::fromLatin1(reinterpret_cast<const char *>(object.body), length);
    QString text(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char16_t((object.body[2 * i] << 8) | object.body[2 * i + 1]);
    return text;
}

std::optional<QByteArray> BinaryPlistReader::data(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::Data)
        return std::nullopt;
    if (!charge(object.count + 1))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(object.body), qsizetype(object.count));
}

std::optional<QLatin1StringView> BinaryPlistReader::asciiString(Ref ref) const
{
    Object object;
    // Testing the type rather than the kind shuts out UTF-16 strings. The view points into the
    // reader's bytes and costs no budget, so it is still answered after the reader has failed.
    if (!locate(ref, object) || object.type != 0x5)
        return std::nullopt;
    return QLatin1StringView(reinterpret_cast<const char *>(object.body), qsizetype(object.count));
}

bool BinaryPlistReader::stringEqualsSlow(Ref ref, QLatin1StringView text) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::String || object.count != quint64(text.size()))
        return false;
    const auto *expected = reinterpret_cast<const uchar *>(text.data());
    if (object.type == 0x5)
        return std::memcmp(object.body, expected, std::size_t(text.size())) == 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (object.body[2 * i] != 0 || object.body[2 * i + 1] != expected[i])
            return false;
    }
    return true;
}

std::optional<ArrayView> BinaryPlistReader::arraySlow(Ref ref) const
{
    Object object;
    // charge() comes last so that a malformed object or one of another kind costs nothing. A
    // container is charged again at each visit, which is what bounds the walk through shared ones.
    if (!locate(ref, object) || object.kind != Kind::Array || !charge(object.count + 1))
        return std::nullopt;
    return ArrayView(object.body, quint32(object.count), _refSize);
}

std::optional<DictView> BinaryPlistReader::dictSlow(Ref ref) const
{
    Object object;
    if (!locate(ref, object) || object.kind != Kind::Dict || !charge(object.count + 1))
        return std::nullopt;
    return DictView(this, object.body, quint32(object.count), _refSize);
}

bool BinaryPlistReader::keyEqualsSlow(Ref ref, QLatin1StringView name) const
{
    // Only the short ASCII forms are remembered: their characters follow the marker.
    quint64 room;
    if (const uchar *p = objectAt(ref, room)) {
        KeySpelling spelling;
        if ((p[0] & 0xF0) == 0x50 && (p[0] & 0x0F) != 0x0F && quint64(p[0] & 0x0F) < room) {
            spelling = {ref, quint32(p[0] & 0x0F), p + 1};
        } else if (p[0] == 0x5F && room >= 3 && p[1] == 0x10 && quint64(p[2]) + 3 <= room) {
            spelling = {ref, p[2], p + 3};
        }
        // Slots are picked by ref % 128, so refs 5 and 133 displace each other in slot 5. Keys in
        // other forms leave the slot alone and are compared in full at every lookup.
        if (spelling.chars)
            _keySpellings[ref % keySpellingSlots] = spelling;
    }
    return stringEquals(ref, name);
}

} // namespace listra::plist
