#pragma once

#include "model/bplistreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

#include <span>
#include <utility>
#include <vector>

namespace listra::plist {

// Bottom-up builder of a "bplist00" file: add the leaves, then the containers that refer to
// them, then finish() with the root. Objects are written in the order they were added.
// Equal strings are stored once (so dictionary keys are shared between dictionaries), and so
// are the two booleans; nothing else is merged.
class BinaryPlistWriter final {
public:
    BinaryPlistWriter();
    // Room for the given number of objects and bytes of object data; optional.
    void reserve(qsizetype objects, qsizetype bytes);

    Ref addNull();
    Ref addBool(bool value);
    Ref addInteger(qint64 value);      // smallest of 1/2/4 bytes, negatives in 8
    Ref addReal(double value);         // always 8 bytes
    Ref addDate(double secondsSince2001);
    Ref addData(QByteArrayView bytes);
    Ref addString(QStringView text);   // ASCII form when every char < 0x80, else UTF-16BE
    Ref addString(QLatin1StringView text);
    Ref addUid(quint64 value);         // smallest of 1/2/4/8 bytes
    // Every ref must come from an earlier add on this writer.
    Ref addArray(std::span<const Ref> items);
    Ref addDict(std::span<const std::pair<Ref, Ref>> keysAndValues); // keys in the order given

    [[nodiscard]] qsizetype objectCount() const { return qsizetype(_starts.size()); }
    // The whole file; empty when root or a container item did not come from this writer (or
    // there were more objects than a Ref can count).
    // The writer is left empty, ready for another file.
    [[nodiscard]] QByteArray finish(Ref root);

private:
    Ref beginObject();
    uchar *grow(qsizetype size);
    void appendMarker(quint8 type, quint64 count);
    // A real (0x23) or a date (0x33): one marker byte and eight bytes of big-endian double.
    Ref addDouble(uchar marker, double value);
    Ref endString(Ref ref);
    void insertString(size_t hash, Ref ref);
    void appendRefs(const Ref *refs, std::size_t count, Ref self);

    // Object bodies back to back; container refs are kept 4 bytes wide until finish() knows
    // how wide they must be.
    std::vector<uchar> _buffer; // its size is the capacity; _used bytes are written
    qsizetype _used = 0;
    std::vector<qsizetype> _starts;
    qsizetype _containerRefs = 0;
    // Open-addressing set of the strings written so far, keyed by their encoded bytes.
    struct StringSlot {
        size_t hash = 0;
        Ref refPlusOne = 0; // 0 = empty
    };
    std::vector<StringSlot> _stringSlots;
    qsizetype _stringCount = 0;
    Ref _bools[2] = {invalidRef, invalidRef};
    bool _badRef = false;
};

} // namespace listra::plist
