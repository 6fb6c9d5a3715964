/*
 * Builds a bplist00 file in two stages. The add methods append each object's marker and payload to
 * one growing buffer and record where it starts; the index of that start is the Ref handed back.
 * Strings end in endString, which takes a repeat back out of the buffer, so it has to run while
 * the string is still the last object. Container refs keep their in-memory width until finish,
 * which knows the object count, copies the objects with narrowed refs and adds the offset table
 * and trailer. A bad ref only raises a flag on the way, and finish then answers with an empty
 * array.
 */
#include "model/bplistwriter.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace listra::plist {

namespace {

// Counts the bytes up to the highest one that is not zero, with 1 as the least: 0 and 255 give 1,
// 256 gives 2, 65536 gives 3. Refs and offsets may use such odd widths; integers and uids may not,
// so their callers round up.
int bytesFor(quint64 value)
{
    int size = 1;
    // The size test comes first because shifting a 64-bit value by 64 is undefined.
    while (size < 8 && (value >> (8 * size)) != 0)
        ++size;
    return size;
}

void writeBigEndian(uchar *p, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        p[i] = uchar(value);
        value >>= 8;
    }
}

quint64 doubleBits(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Size of a marker byte plus its length header, as appendMarker writes it.
qsizetype markerSize(const uchar *p)
{
    if ((p[0] & 0x0F) != 0x0F)
        return 1;
    // The second byte holds the width of the count as a power of two: 0x11 means 1 << 1 = 2 count
    // bytes, so the header takes 4 bytes.
    return 2 + (qsizetype(1) << (p[1] & 0x0F));
}

quint64 markerCount(const uchar *p)
{
    if ((p[0] & 0x0F) != 0x0F)
        return p[0] & 0x0F;
    return detail::readBigEndian(p + 2, 1 << (p[1] & 0x0F));
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter() = default;

void BinaryPlistWriter::reserve(qsizetype objects, qsizetype bytes)
{
    // The extra place is for the end mark that finish pushes behind the last start.
    _starts.reserve(std::size_t(objects) + 1);
    if (std::size_t(bytes) > _buffer.size())
        _buffer.resize(std::size_t(bytes));
}

Ref BinaryPlistWriter::beginObject()
{
    const auto ref = Ref(_starts.size());
    // The flag stays set until finish, which then refuses the whole file; adding goes on as usual
    // in between.
    _badRef = _badRef || _starts.size() >= invalidRef - 1; // refs must stay 32-bit
    _starts.push_back(_used);
    return ref;
}

// The pointer holds only until the next grow, which may move the buffer. The caller must fill
// every byte it asked for, since bytes of a withdrawn string may still lie there.
uchar *BinaryPlistWriter::grow(qsizetype size)
{
    // The vector's size is the capacity: growing it zero-fills, so it grows rarely and by doubling.
    if (std::size_t(_used + size) > _buffer.size())
        _buffer.resize(std::max({_buffer.size() * 2, std::size_t(_used + size), std::size_t(4096)}));
    uchar *p = _buffer.data() + _used;
    _used += size;
    return p;
}

void BinaryPlistWriter::appendMarker(quint8 type, quint64 count)
{
    // A low nibble of 15 says that a separate count follows, so 14 is the largest count that fits
    // in the marker. An array of 14 items starts with AE, one of 15 with AF 10 0F.
    if (count < 15) {
        *grow(1) = uchar((type << 4) | count);
        return;
    }
    const int width = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : count <= 0xFFFFFFFFu ? 4 : 8;
    uchar *p = grow(2 + width);
    p[0] = uchar((type << 4) | 0x0F);
    // The count is laid out like an integer object, with the power of two of its width in the low
    // nibble: an ASCII string of 300 characters starts with 5F 11 01 2C.
    p[1] = uchar(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
    writeBigEndian(p + 2, count, width);
}

Ref BinaryPlistWriter::addNull()
{
    const Ref ref = beginObject();
    *grow(1) = 0x00;
    return ref;
}

Ref BinaryPlistWriter::addUid(quint64 value)
{
    const Ref ref = beginObject();
    const int width = bytesFor(value) == 1 ? 1 : bytesFor(value) == 2 ? 2 : bytesFor(value) <= 4 ? 4 : 8;
    uchar *p = grow(1 + width);
    // Unlike integers, a uid marker holds the width minus one: 70000 needs 3 bytes, is widened to
    // 4 and gets the marker 0x83.
    p[0] = uchar(0x80 | (width - 1));
    writeBigEndian(p + 1, value, width);
    return ref;
}

Ref BinaryPlistWriter::addBool(bool value)
{
    // A reference, so that the first call stores the ref for later calls to return.
    Ref &cached = _bools[value ? 1 : 0];
    if (cached == invalidRef) {
        cached = beginObject();
        *grow(1) = value ? 0x09 : 0x08;
    }
    return cached;
}

Ref BinaryPlistWriter::addInteger(qint64 value)
{
    const Ref ref = beginObject();
    const auto bits = quint64(value);
    const int needed = bytesFor(bits);
    // Readers take the shorter widths as unsigned, so 200 fits in one byte, while a negative needs
    // all eight to keep its sign.
    const int width = value < 0 ? 8 : needed == 1 ? 1 : needed == 2 ? 2 : needed <= 4 ? 4 : 8;
    uchar *p = grow(1 + width);
    p[0] = uchar(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
    writeBigEndian(p + 1, bits, width);
    return ref;
}

Ref BinaryPlistWriter::addDouble(uchar marker, double value)
{
    const Ref ref = beginObject();
    uchar *p = grow(9);
    p[0] = marker;
    writeBigEndian(p + 1, doubleBits(value), 8);
    return ref;
}

Ref BinaryPlistWriter::addReal(double value)
{
    return addDouble(0x23, value);
}

Ref BinaryPlistWriter::addDate(double secondsSince2001)
{
    return addDouble(0x33, secondsSince2001);
}

Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    const Ref ref = beginObject();
    appendMarker(0x4, quint64(bytes.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.isEmpty())
        std::memcpy(grow(bytes.size()), bytes.data(), std::size_t(bytes.size()));
    return ref;
}

Ref BinaryPlistWriter::addString(QStringView text)
{
    const Ref ref = beginObject();
    const char16_t *chars = text.utf16();
    const qsizetype length = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = chars[i] < 0x80;
    if (ascii) {
        appendMarker(0x5, quint64(length));
        uchar *p = grow(length);
        for (qsizetype i = 0; i < length; ++i)
            p[i] = uchar(chars[i]);
    } else {
        // The count is in UTF-16 units, not bytes, so a surrogate pair counts as two and the
        // payload is twice the count.
        appendMarker(0x6, quint64(length));
        uchar *p = grow(2 * length);
        for (qsizetype i = 0; i < length; ++i) {
            p[2 * i] = uchar(chars[i] >> 8);
            p[2 * i + 1] = uchar(chars[i]);
        }
    }
    return endString(ref);
}

Ref BinaryPlistWriter::addString(QLatin1StringView text)
{
    const Ref ref = beginObject();
    const auto *chars = reinterpret_cast<const uchar *>(text.data());
    const qsizetype length = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = chars[i] < 0x80;
    if (ascii) {
        appendMarker(0x5, quint64(length));
        if (length > 0)
            std::memcpy(grow(length), chars, std::size_t(length));
    } else {
        appendMarker(0x6, quint64(length));
        uchar *p = grow(2 * length);
        for (qsizetype i = 0; i < length; ++i) {
            // Latin-1 codes equal the first 256 Unicode code points, so E9 becomes 00 E9. The
            // other overload encodes the same text to the same bytes, so both share one ref.
            p[2 * i] = 0;
            p[2 * i + 1] = chars[i];
        }
    }
    return endString(ref);
}

// The string just written is compared by its encoded bytes with those written before; a
// repeat is taken back out of the buffer and the earlier ref answered instead.
Ref BinaryPlistWriter::endString(Ref ref)
{
    // The string reaches from its start to the end of the used bytes, marker included, so an ASCII
    // string never equals a UTF-16 one.
    const qsizetype start = _starts[ref];
    const qsizetype size = _used - start;
    const uchar *bytes = _buffer.data() + start;
    const size_t hash = qHashBits(bytes, std::size_t(size), 0);
    if (!_stringSlots.empty()) {
        const std::size_t mask = _stringSlots.size() - 1;
        // Linear probing; the mask works because the table size is a power of two, and the loop
        // ends because at least half the slots are empty.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const StringSlot &slot = _stringSlots[i];
            if (slot.refPlusOne == 0)
                break;
            if (slot.hash != hash)
                continue;
            const Ref other = slot.refPlusOne - 1;
            const qsizetype otherStart = _starts[other];
            // The start after the other one exists even for direct neighbours, as the new string's
            // own start is still in the list.
            const qsizetype otherSize = _starts[other + 1] - otherStart;
            if (otherSize == size && std::memcmp(_buffer.data() + otherStart, bytes, std::size_t(size)) == 0) {
                // Withdrawing both the bytes and the start undoes beginObject, so the next object
                // gets this ref's number.
                _used = start;
                _starts.pop_back();
                return other;
            }
        }
    }
    // Grows before inserting, to stay at most half full: with 64 slots the 33rd string gives 66 >
    // 64 and the table doubles to 128. The stored hashes spare hashing the strings again.
    if (std::size_t(_stringCount + 1) * 2 > _stringSlots.size()) {
        std::vector<StringSlot> old = std::move(_stringSlots);
        _stringSlots.assign(old.empty() ? 64 : old.size() * 2, StringSlot{});
        for (const StringSlot &slot : old) {
            if (slot.refPlusOne != 0)
                insertString(slot.hash, slot.refPlusOne - 1);
        }
    }
    insertString(hash, ref);
    ++_stringCount;
    return ref;
}

// Checks neither for equal strings nor for room: endString has ruled out a repeat and left an
// empty slot, without which the search would not end.
void BinaryPlistWriter::insertString(size_t hash, Ref ref)
{
    const std::size_t mask = _stringSlots.size() - 1;
    std::size_t i = hash & mask;
    while (_stringSlots[i].refPlusOne != 0)
        i = (i + 1) & mask;
    _stringSlots[i] = StringSlot{hash, ref + 1};
}

void BinaryPlistWriter::appendRefs(const Ref *refs, std::size_t count, Ref self)
{
    if (count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        _badRef = _badRef || refs[i] >= self;
    // Copied in the machine's byte order; finish reads them back the same way and only then writes
    // them big-endian.
    std::memcpy(grow(qsizetype(count * sizeof(Ref))), refs, count * sizeof(Ref));
    _containerRefs += qsizetype(count);
}

Ref BinaryPlistWriter::addArray(std::span<const Ref> items)
{
    const Ref ref = beginObject();
    appendMarker(0xA, items.size());
    appendRefs(items.data(), items.size(), ref);
    return ref;
}

Ref BinaryPlistWriter::addDict(std::span<const std::pair<Ref, Ref>> keysAndValues)
{
    const Ref ref = beginObject();
    const std::size_t count = keysAndValues.size();
    appendMarker(0xD, count);
    if (count == 0)
        return ref;
    // The format wants all keys before all values, so two pairs are stored as k1 k2 v1 v2.
    uchar *keys = grow(qsizetype(2 * count * sizeof(Ref)));
    uchar *values = keys + count * sizeof(Ref);
    bool bad = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto &[key, value] = keysAndValues[i];
        bad = bad || key >= ref || value >= ref;
        std::memcpy(keys + i * sizeof(Ref), &key, sizeof(Ref));
        std::memcpy(values + i * sizeof(Ref), &value, sizeof(Ref));
    }
    _badRef = _badRef || bad;
    _containerRefs += qsizetype(2 * count);
    return ref;
}

QByteArray BinaryPlistWriter::finish(Ref root)
{
    const std::size_t count = _starts.size();
    QByteArray result;
    // With no objects no root passes this test, so count - 1 below cannot wrap.
    if (root < count && !_badRef) {
        // The highest ref is count - 1, so 256 objects still get by with one byte each and 257
        // need two.
        const int refSize = bytesFor(count - 1);
        // Each ref shrinks from 4 bytes to refSize: ten refs at one byte save 30.
        const qsizetype objectBytes = _used - _containerRefs * (qsizetype(sizeof(Ref)) - refSize);
        // Offsets are below 8 + objectBytes, so this width is enough (and usually exact).
        const int offsetSize = bytesFor(quint64(8 + objectBytes));
        const qsizetype total = 8 + objectBytes + qsizetype(count) * offsetSize + 32;
        result = QByteArray(total, Qt::Uninitialized);
        auto *out = reinterpret_cast<uchar *>(result.data());
        std::memcpy(out, "bplist00", 8);
        qsizetype at = 8;
        // An end mark, so that the last object finds its end in the next start as the others do.
        _starts.push_back(_used);
        for (std::size_t i = 0; i < count; ++i) {
            const qsizetype start = _starts[i];
            const qsizetype end = _starts[i + 1];
            const uchar *p = _buffer.data() + start;
            // Turns the list into file offsets in place. Both old bounds were read first, and the
            // next entry is still a buffer position when its turn comes.
            _starts[i] = at;
            const quint8 type = p[0] >> 4;
            if (type == 0xA || type == 0xD) {
                const qsizetype header = markerSize(p);
                const quint64 refs = markerCount(p) * (type == 0xD ? 2 : 1);
                std::memcpy(out + at, p, std::size_t(header));
                at += header;
                const uchar *source = p + header;
                for (quint64 r = 0; r < refs; ++r) {
                    Ref value;
                    std::memcpy(&value, source + r * sizeof(Ref), sizeof(Ref));
                    writeBigEndian(out + at, value, refSize);
                    at += refSize;
                }
            } else {
                std::memcpy(out + at, p, std::size_t(end - start));
                at += end - start;
            }
        }
        const qsizetype tableOffset = at;
        for (std::size_t i = 0; i < count; ++i) {
            writeBigEndian(out + at, quint64(_starts[i]), offsetSize);
            at += offsetSize;
        }
        // The 32-byte trailer from which a reader starts: six zero bytes, the two widths, then the
        // object count, the root and the table's offset in eight bytes each.
        std::memset(out + at, 0, 6);
        out[at + 6] = uchar(offsetSize);
        out[at + 7] = uchar(refSize);
        writeBigEndian(out + at + 8, count, 8);
        writeBigEndian(out + at + 16, root, 8);
        writeBigEndian(out + at + 24, quint64(tableOffset), 8);
        at += 32;
        result.truncate(at);
    }
    // Runs after a refusal too, so a bad ref does not spoil the next file. Refs handed out earlier
    // mean nothing from here on.
    _buffer.clear();
    _used = 0;
    _starts.clear();
    _containerRefs = 0;
    _stringSlots.clear();
    _stringCount = 0;
    _bools[0] = _bools[1] = invalidRef;
    _badRef = false;
    return result;
}

} // namespace listra::plist
