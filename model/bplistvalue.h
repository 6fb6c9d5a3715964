#pragma once

#include "common/result.h"
#include "model/bplistreader.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

namespace listra::plist {

// A decoded property-list tree, for tests and tools; the session code reads the file directly.
class PlistValue final {
public:
    struct Null {
        bool operator==(const Null &) const = default;
    };
    struct Date {
        double secondsSince2001 = 0;
        bool operator==(const Date &) const = default;
    };
    struct Uid {
        quint64 value = 0;
        bool operator==(const Uid &) const = default;
    };
    using Array = std::vector<PlistValue>;
    using Dict = std::vector<std::pair<QString, PlistValue>>; // file order, keys may repeat
    using Variant = std::variant<Null, bool, qint64, double, Date, QByteArray, QString, Array, Dict, Uid>;

    PlistValue() = default;
    PlistValue(Variant value) : _value(std::move(value)) {}

    [[nodiscard]] const Variant &variant() const { return _value; }
    template <typename T> [[nodiscard]] bool is() const { return std::holds_alternative<T>(_value); }
    template <typename T> [[nodiscard]] const T *get() const { return std::get_if<T>(&_value); }

    bool operator==(const PlistValue &other) const;

private:
    Variant _value;
};

// The whole tree under ref. Fails on a malformed object, a reference cycle, nesting deeper than
// the reader's maxDepth (at most 2048), a dictionary key that is not a string, or a spent budget.
[[nodiscard]] Result<PlistValue> toValue(const BinaryPlistReader &reader, Ref ref);
[[nodiscard]] inline Result<PlistValue> toValue(const BinaryPlistReader &reader)
{
    return toValue(reader, reader.root());
}

// Encodes a tree with BinaryPlistWriter.
[[nodiscard]] QByteArray toBinaryPlist(const PlistValue &value);

} // namespace listra::plist
