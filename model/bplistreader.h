#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <cstddef>
#include <optional>

namespace listra::plist {

// What an object of the table is. Invalid marks an object that is malformed or out of range;
// Other marks a well-formed kind we do not decode (sets, the bplist UTF-8 string form).
enum class Kind : quint8 { Invalid, Null, Bool, Integer, Real, Date, Data, String, Array, Dict, Uid, Other };

// Index into the object table. References read from the file are not trusted: every accessor
// answers Invalid / nullopt for a Ref that is out of range.
using Ref = quint32;
inline constexpr Ref kInvalidRef = 0xFFFFFFFFu;

class BinaryPlistReader;

namespace detail {
// An unsigned big-endian integer of 1..8 bytes.
inline quint64 readBigEndian(const uchar *p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}
inline Ref readRef(const uchar *p, int size)
{
    const quint64 value = readBigEndian(p, size);
    return value < kInvalidRef ? Ref(value) : kInvalidRef;
}
} // namespace detail

// The references of one array. Borrowed from the reader: it must outlive the view and stay put.
class ArrayView final {
public:
    [[nodiscard]] quint32 size() const { return _count; }
    [[nodiscard]] bool isEmpty() const { return _count == 0; }
    [[nodiscard]] Ref at(quint32 index) const // kInvalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + std::size_t(index) * _refSize, _refSize) : kInvalidRef;
    }

private:
    friend class BinaryPlistReader;
    ArrayView(const uchar *refs, quint32 count, quint8 refSize) : _refs(refs), _count(count), _refSize(refSize) {}
    const uchar *_refs;
    quint32 _count;
    quint8 _refSize;
};

// The keys and values of one dictionary, in file order. Borrowed like ArrayView.
class DictView final {
public:
    [[nodiscard]] quint32 size() const { return _count; }
    [[nodiscard]] bool isEmpty() const { return _count == 0; }
    [[nodiscard]] Ref key(quint32 index) const // kInvalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + std::size_t(index) * _refSize, _refSize) : kInvalidRef;
    }
    [[nodiscard]] Ref value(quint32 index) const // kInvalidRef when index >= size()
    {
        return index < _count ? detail::readRef(_refs + (std::size_t(_count) + index) * _refSize, _refSize)
                              : kInvalidRef;
    }
    // Value of the first key that is a string equal to name; no allocation.
    [[nodiscard]] std::optional<Ref> find(QLatin1StringView name) const;

private:
    friend class BinaryPlistReader;
    DictView(const BinaryPlistReader *reader, const uchar *refs, quint32 count, quint8 refSize)
        : _reader(reader), _refs(refs), _count(count), _refSize(refSize) {}
    const BinaryPlistReader *_reader;
    const uchar *_refs;
    quint32 _count;
    quint8 _refSize;
};

struct ReaderLimits {
    int maxDepth = 256;            // nesting allowed in toValue()
    quint64 maxObjects = 1u << 26; // object count accepted from the trailer
    quint64 decodedFactor = 8;     // budget: decodedFactor x file size + kBudgetSlack
};

// Random-access reader of a "bplist00" file. parse() checks the header, the trailer and the
// extent of the offset table; each object is checked against the file when it is asked for.
// Nothing is decoded up front and walking allocates nothing except the QString/QByteArray
// results of string() and data().
//
// Shared references can make a small file describe a huge tree, so the reader keeps a budget:
// every array()/dict() charges its element count and every string()/data() its byte length.
// Once the total passes decodedFactor x file size (plus a small constant) the reader fails for
// good: failed() is true, errorText() says why, and array/dict/string/data answer nullopt.
class BinaryPlistReader final {
public:
    using Limits = ReaderLimits;
    static constexpr quint64 kBudgetSlack = 4096;

    [[nodiscard]] static Result<BinaryPlistReader> parse(QByteArray bytes, Limits limits = {});

    [[nodiscard]] Ref root() const { return _root; }
    [[nodiscard]] quint32 objectCount() const { return _objectCount; }
    [[nodiscard]] const Limits &limits() const { return _limits; }

    [[nodiscard]] Kind kind(Ref ref) const;
    [[nodiscard]] std::optional<bool> boolean(Ref ref) const;
    [[nodiscard]] std::optional<qint64> integer(Ref ref) const; // 1/2/4-byte unsigned, 8-byte signed,
                                                                // 16-byte when it fits in qint64
    [[nodiscard]] std::optional<double> real(Ref ref) const;    // 4- and 8-byte reals
    [[nodiscard]] std::optional<double> date(Ref ref) const;    // seconds since 2001-01-01 UTC
    [[nodiscard]] std::optional<quint64> uid(Ref ref) const;
    [[nodiscard]] std::optional<QString> string(Ref ref) const; // ASCII and UTF-16BE strings
    [[nodiscard]] std::optional<QByteArray> data(Ref ref) const;
    // The bytes of an ASCII-form string, without copying; nullopt for UTF-16 strings and others.
    [[nodiscard]] std::optional<QLatin1StringView> asciiString(Ref ref) const;
    // Whether ref is a string (either form) equal to text; no allocation, not charged.
    [[nodiscard]] bool stringEquals(Ref ref, QLatin1StringView text) const;
    [[nodiscard]] std::optional<ArrayView> array(Ref ref) const;
    [[nodiscard]] std::optional<DictView> dict(Ref ref) const;

    [[nodiscard]] bool failed() const { return !_errorText.isEmpty(); }
    [[nodiscard]] const QString &errorText() const { return _errorText; }

private:
    friend class ArrayView;
    friend class DictView;
    struct Object; // a located, bounds-checked object

    BinaryPlistReader() = default;
    [[nodiscard]] bool locate(Ref ref, Object &object) const;
    [[nodiscard]] bool charge(quint64 amount) const;

    QByteArray _bytes;
    const uchar *_data = nullptr;
    quint64 _objectsEnd = 0; // objects lie in [8, _objectsEnd), the offset table follows
    const uchar *_offsetTable = nullptr;
    quint32 _objectCount = 0;
    Ref _root = 0;
    quint8 _offsetSize = 0;
    quint8 _refSize = 0;
    Limits _limits;
    quint64 _budget = 0;
    mutable quint64 _spent = 0;
    mutable QString _errorText;
};

} // namespace listra::plist
