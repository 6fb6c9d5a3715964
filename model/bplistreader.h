#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <optional>

namespace listra::plist {

// What an object of the table is. Invalid marks an object that is malformed or out of range;
// Other marks a well-formed kind we do not decode (sets, the bplist UTF-8 string form).
enum class Kind : quint8 { Invalid, Null, Bool, Integer, Real, Date, Data, String, Array, Dict, Uid, Other };

// Index into the object table. References read from the file are not trusted: every accessor
// answers Invalid / nullopt for a Ref that is out of range.
using Ref = quint32;
inline constexpr Ref invalidRef = 0xFFFFFFFFu;

class BinaryPlistReader;

namespace detail {
// An unsigned big-endian integer of 1..8 bytes.
inline quint64 readBigEndian(const uchar *p, int size)
{
    // The common widths get straight-line code; files use 1 to 4 byte refs and offsets.
    switch (size) {
    case 1:
        return p[0];
    case 2:
        return quint64(p[0]) << 8 | p[1];
    case 3:
        return quint64(p[0]) << 16 | quint64(p[1]) << 8 | p[2];
    case 4:
        return qFromBigEndian<quint32>(p);
    case 8:
        return qFromBigEndian<quint64>(p);
    default: {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | p[i];
        return value;
    }
    }
}
inline double readDouble(const uchar *p)
{
    const quint64 bits = qFromBigEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// An unsigned big-endian integer of 8 - shift / 8 bytes at p, read as one 8-byte load: p must
// have 8 readable bytes. Every ref and offset in a file has (the 32-byte trailer follows them).
[[gnu::always_inline]] inline quint64 readBigEndianPadded(const uchar *p, int shift)
{
    return qFromBigEndian<quint64>(p) >> shift;
}
[[gnu::always_inline]] inline Ref readRef(const uchar *p, int shift)
{
    const quint64 value = readBigEndianPadded(p, shift);
    return value < invalidRef ? Ref(value) : invalidRef;
}
} // namespace detail

// The references of one array. Borrowed from the reader: it must outlive the view and stay put.
class ArrayView final {
public:
    [[nodiscard]] quint32 size() const { return _count; }
    [[nodiscard]] bool isEmpty() const { return _count == 0; }
    [[nodiscard, gnu::always_inline]] Ref at(quint32 index) const // invalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + std::size_t(index) * _refSize, _refShift) : invalidRef;
    }

private:
    friend class BinaryPlistReader;
    ArrayView(const uchar *refs, quint32 count, quint8 refSize)
        : _refs(refs), _count(count), _refSize(refSize), _refShift(quint8(64 - 8 * refSize)) {}
    const uchar *_refs;
    quint32 _count;
    quint8 _refSize;
    quint8 _refShift;
};

// The keys and values of one dictionary, in file order. Borrowed like ArrayView.
class DictView final {
public:
    [[nodiscard]] quint32 size() const { return _count; }
    [[nodiscard]] bool isEmpty() const { return _count == 0; }
    [[nodiscard, gnu::always_inline]] Ref key(quint32 index) const // invalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + std::size_t(index) * _refSize, _refShift) : invalidRef;
    }
    [[nodiscard, gnu::always_inline]] Ref value(quint32 index) const // invalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + (std::size_t(_count) + index) * _refSize, _refShift)
                              : invalidRef;
    }
    // Value of the last key that is a string equal to name; no allocation. A key stored twice
    // counts once, with its later value, as other readers of property lists and of JSON take it.
    [[nodiscard, gnu::always_inline]] std::optional<Ref> find(QLatin1StringView name) const
    {
        const quint32 index = lastIndexOf(name);
        return index < _count ? std::optional<Ref>(value(index)) : std::nullopt;
    }
    // Index of the key find() answers for.
    [[nodiscard]] std::optional<quint32> indexOf(QLatin1StringView name) const
    {
        const quint32 index = lastIndexOf(name);
        return index < _count ? std::optional<quint32>(index) : std::nullopt;
    }

private:
    friend class BinaryPlistReader;
    [[nodiscard]] inline quint32 lastIndexOf(QLatin1StringView name) const; // size() when absent
    DictView(const BinaryPlistReader *reader, const uchar *refs, quint32 count, quint8 refSize)
        : _reader(reader), _refs(refs), _count(count), _refSize(refSize), _refShift(quint8(64 - 8 * refSize)) {}
    const BinaryPlistReader *_reader;
    const uchar *_refs;
    quint32 _count;
    quint8 _refSize;
    quint8 _refShift;
};

struct ReaderLimits {
    int maxDepth = 256;            // nesting allowed in toValue()
    quint64 maxObjects = 1u << 26; // object count accepted from the trailer
    quint64 decodedFactor = 8;     // budget: decodedFactor x file size + budgetSlack
};

// Random-access reader of a "bplist00" file. parse() checks the header, the trailer and the
// offset table (every offset must point among the objects); each object is checked against
// the file when it is asked for. Nothing is decoded up front, and walking allocates nothing
// but the QString/QByteArray results of string() and data(). The hot accessors are inline.
// Copies and moves share the bytes; views refer to the reader they came from.
//
// Shared references can make a small file describe a huge tree, so the reader keeps a budget:
// every array()/dict() charges its element count and every string()/data() its byte length.
// Once the total passes decodedFactor x file size (plus a small constant) the reader fails for
// good: failed() is true, errorText() says why, and array/dict/string/data answer nullopt.
class BinaryPlistReader final {
public:
    using Limits = ReaderLimits;
    static constexpr quint64 budgetSlack = 4096;

    [[nodiscard]] static Result<BinaryPlistReader> parse(QByteArray bytes, Limits limits = {});

    [[nodiscard]] Ref root() const { return _root; }
    [[nodiscard]] quint32 objectCount() const { return _objectCount; }
    [[nodiscard]] const Limits &limits() const { return _limits; }

    [[nodiscard]] Kind kind(Ref ref) const;
    [[nodiscard]] std::optional<bool> boolean(Ref ref) const
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && (p[0] == 0x08 || p[0] == 0x09))
            return p[0] == 0x09;
        return std::nullopt;
    }
    // 1/2/4-byte integers are unsigned, 8-byte ones signed, 16-byte ones answered when they fit.
    [[nodiscard]] std::optional<qint64> integer(Ref ref) const
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && p[0] >= 0x10 && p[0] <= 0x13 && room > (quint64(1) << (p[0] & 0x0F)))
            return qint64(detail::readBigEndianPadded(p + 1, 64 - (8 << (p[0] & 0x0F))));
        return integerSlow(ref);
    }
    [[nodiscard, gnu::always_inline]] std::optional<double> real(Ref ref) const // 4- and 8-byte reals
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && p[0] == 0x23 && room >= 9)
            return detail::readDouble(p + 1);
        return realSlow(ref);
    }
    [[nodiscard, gnu::always_inline]] std::optional<double> date(Ref ref) const // seconds since 2001-01-01 UTC
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && p[0] == 0x33 && room >= 9)
            return detail::readDouble(p + 1);
        return std::nullopt;
    }
    [[nodiscard]] std::optional<quint64> uid(Ref ref) const;
    [[nodiscard]] std::optional<QString> string(Ref ref) const; // ASCII and UTF-16BE strings
    [[nodiscard]] std::optional<QByteArray> data(Ref ref) const;
    // The bytes of an ASCII-form string, without copying; nullopt for UTF-16 strings and others.
    [[nodiscard]] std::optional<QLatin1StringView> asciiString(Ref ref) const;
    // Whether ref is a string (either form) equal to text; no allocation, not charged.
    [[nodiscard, gnu::always_inline]] bool stringEquals(Ref ref, QLatin1StringView text) const
    {
        // Dictionary keys are short ASCII strings: settle those here, inline.
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (!p)
            return false;
        quint64 length;
        int header;
        if ((p[0] & 0xF0) == 0x50 && (p[0] & 0x0F) != 0x0F) {
            length = p[0] & 0x0F;
            header = 1;
        } else if (p[0] == 0x5F && room >= 3 && p[1] == 0x10) {
            length = p[2];
            header = 3;
        } else {
            return stringEqualsSlow(ref, text);
        }
        return length == quint64(text.size()) && length + quint64(header) <= room
            && std::memcmp(p + header, text.data(), std::size_t(text.size())) == 0;
    }
    [[nodiscard]] std::optional<ArrayView> array(Ref ref) const
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && (p[0] & 0xF0) == 0xA0 && (p[0] & 0x0F) != 0x0F) {
            const quint32 count = p[0] & 0x0F;
            if (quint64(count) * _refSize < room && charge(count + 1))
                return ArrayView(p + 1, count, _refSize);
            return std::nullopt;
        }
        return arraySlow(ref);
    }
    [[nodiscard]] std::optional<DictView> dict(Ref ref) const
    {
        quint64 room;
        const uchar *p = objectAt(ref, room);
        if (p && (p[0] & 0xF0) == 0xD0 && (p[0] & 0x0F) != 0x0F) {
            const quint32 count = p[0] & 0x0F;
            if (2 * quint64(count) * _refSize < room && charge(count + 1))
                return DictView(this, p + 1, count, _refSize);
            return std::nullopt;
        }
        return dictSlow(ref);
    }

    [[nodiscard]] bool failed() const { return _spent > _budget; }
    [[nodiscard]] const QString &errorText() const { return _errorText; }

private:
    friend class ArrayView;
    friend class DictView;
    struct Object; // a located, bounds-checked object

    BinaryPlistReader() = default;
    [[nodiscard]] bool locate(Ref ref, Object &object) const;
    // ref's marker byte and the number of bytes from it to the offset table, or nullptr.
    [[nodiscard, gnu::always_inline]] const uchar *objectAt(Ref ref, quint64 &room) const
    {
        if (ref >= _objectCount)
            return nullptr;
        // parse() has checked that every offset lies among the objects.
        const quint64 offset = detail::readBigEndianPadded(_offsetTable + std::size_t(ref) * _offsetSize, _offsetShift);
        room = _objectsEnd - offset;
        return _data + offset;
    }
    [[nodiscard]] bool charge(quint64 amount) const
    {
        if (_spent <= _budget && amount <= _budget - _spent) {
            _spent += amount;
            return true;
        }
        return overspent();
    }
    [[nodiscard]] bool overspent() const;
    // Whether the key ref spells name. A session has a handful of key objects, shared by its
    // thousands of dictionaries, so the characters of each short ASCII key are remembered by
    // ref: a lookup then reads one slot instead of the offset table and the object.
    struct KeySpelling {
        Ref ref = invalidRef;
        quint32 size = 0;
        const uchar *chars = nullptr;
    };
    static constexpr std::size_t keySpellingSlots = 128;
    [[nodiscard, gnu::always_inline]] bool keyEquals(Ref ref, QLatin1StringView name) const
    {
        const KeySpelling &known = _keySpellings[ref % keySpellingSlots];
        if (known.ref != ref)
            return keyEqualsSlow(ref, name);
        return known.size == quint64(name.size()) && std::memcmp(known.chars, name.data(), known.size) == 0;
    }
    [[nodiscard]] bool keyEqualsSlow(Ref ref, QLatin1StringView name) const;
    [[nodiscard]] bool stringEqualsSlow(Ref ref, QLatin1StringView text) const;
    [[nodiscard]] std::optional<qint64> integerSlow(Ref ref) const;
    [[nodiscard]] std::optional<double> realSlow(Ref ref) const;
    [[nodiscard]] std::optional<ArrayView> arraySlow(Ref ref) const;
    [[nodiscard]] std::optional<DictView> dictSlow(Ref ref) const;

    QByteArray _bytes;
    const uchar *_data = nullptr;
    quint64 _objectsEnd = 0; // objects lie in [8, _objectsEnd), the offset table follows
    const uchar *_offsetTable = nullptr;
    quint32 _objectCount = 0;
    Ref _root = 0;
    quint8 _offsetSize = 0;
    quint8 _offsetShift = 0;
    quint8 _refSize = 0;
    Limits _limits;
    quint64 _budget = 0;
    mutable quint64 _spent = 0;
    mutable KeySpelling _keySpellings[keySpellingSlots];
    mutable QString _errorText;
};

// Keys are scanned from the end, so that the first match is the one that counts.
[[gnu::always_inline]] inline quint32 DictView::lastIndexOf(QLatin1StringView name) const
{
    for (quint32 i = _count; i-- > 0;) {
        if (_reader->keyEquals(key(i), name))
            return i;
    }
    return _count;
}

} // namespace listra::plist
