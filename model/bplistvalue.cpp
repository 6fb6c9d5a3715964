/*
 * Converts between a binary property list and a tree of PlistValue. toValue() walks the reader's
 * objects depth first through a TreeBuilder, whose build() and container methods call each other
 * and stop at the first failure with its reason. toBinaryPlist() visits the tree and hands each
 * value to one BinaryPlistWriter, children before the container that refers to them. An object
 * that several containers share in the file becomes a separate copy under each of them in the
 * tree.
 */
#include "model/bplistvalue.h"

#include "model/bplistwriter.h"

#include <algorithm>

namespace listra::plist {

bool PlistValue::operator==(const PlistValue &other) const
{
    return _value == other._value;
}

namespace {

// Depth-first copy of the tree. The depth limit keeps the recursion shallow whatever the file
// says, and the objects on the current path are marked so that a container reached again
// through itself is reported instead of being expanded forever.
class TreeBuilder {
public:
    // Each level is a few stack frames; this many stays far inside any thread's stack.
    static constexpr int deepestAllowed = 2048;

    // One mark per object, indexed by Ref. The reader's own limit applies up to 2048: the default
    // of 256 stays 256, a limit of 10000 becomes 2048.
    explicit TreeBuilder(const BinaryPlistReader &reader)
        : _reader(reader), _onPath(reader.objectCount(), false),
          _maxDepth(std::min(reader.limits().maxDepth, deepestAllowed)) {}

    // On false, error() holds the reason and out is untouched, because containers are assembled
    // aside and assigned only when complete.
    bool build(Ref ref, int depth, PlistValue &out)
    {
        switch (_reader.kind(ref)) {
        case Kind::Null:
            out = PlistValue(PlistValue::Null{});
            return true;
        case Kind::Bool:
            // Bool, Real and Date are taken without a test: kind() has already found a marker and
            // a width that their accessors accept.
            out = PlistValue(*_reader.boolean(ref));
            return true;
        case Kind::Integer:
            if (const auto value = _reader.integer(ref)) {
                out = PlistValue(*value);
                return true;
            }
            return fail(QStringLiteral("The binary property list holds an integer too large to read."));
        case Kind::Real:
            out = PlistValue(*_reader.real(ref));
            return true;
        case Kind::Date:
            out = PlistValue(PlistValue::Date{*_reader.date(ref)});
            return true;
        case Kind::Uid:
            if (const auto value = _reader.uid(ref)) {
                out = PlistValue(PlistValue::Uid{*value});
                return true;
            }
            return fail(QStringLiteral("The binary property list holds a UID too large to read."));
        case Kind::Data:
            // kind() has already accepted the object, so a missing answer can only mean that the
            // budget is spent. The same holds for strings and containers below.
            if (auto value = _reader.data(ref)) {
                out = PlistValue(std::move(*value));
                return true;
            }
            return budgetSpent();
        case Kind::String:
            if (auto value = _reader.string(ref)) {
                out = PlistValue(std::move(*value));
                return true;
            }
            return budgetSpent();
        case Kind::Array:
        case Kind::Dict:
            return buildContainer(ref, depth, out);
        case Kind::Other:
            return fail(QStringLiteral("The binary property list holds a kind of object that is not supported."));
        case Kind::Invalid:
            break;
        }
        return fail(QStringLiteral("The binary property list is damaged: an object is malformed or out of range."));
    }

    [[nodiscard]] const QString &error() const { return _error; }

private:
    bool buildContainer(Ref ref, int depth, PlistValue &out)
    {
        // The top object has depth 0, so a limit of 256 allows containers at depths 0 to 255; a
        // plain value inside the deepest one still passes.
        if (depth >= _maxDepth)
            return fail(QStringLiteral("The binary property list is nested more than %1 levels deep.").arg(_maxDepth));
        if (_onPath[ref])
            return fail(QStringLiteral("The binary property list contains itself."));
        // The mark is taken back afterwards, since only an object on the current path makes a
        // cycle. One that two siblings share is expanded twice, and the budget pays for both.
        _onPath[ref] = true;
        const bool ok = _reader.kind(ref) == Kind::Array ? buildArray(ref, depth, out) : buildDict(ref, depth, out);
        _onPath[ref] = false;
        return ok;
    }

    bool buildArray(Ref ref, int depth, PlistValue &out)
    {
        const auto view = _reader.array(ref);
        if (!view)
            return budgetSpent();
        // Sized only after array() has checked the count against the file's bytes and charged it,
        // so a false length cannot ask for memory here.
        PlistValue::Array items(view->size());
        for (quint32 i = 0; i < view->size(); ++i) {
            if (!build(view->at(i), depth + 1, items[i]))
                return false;
        }
        out = PlistValue(std::move(items));
        return true;
    }

    bool buildDict(Ref ref, int depth, PlistValue &out)
    {
        const auto view = _reader.dict(ref);
        if (!view)
            return budgetSpent();
        PlistValue::Dict entries(view->size());
        for (quint32 i = 0; i < view->size(); ++i) {
            // Checked first so that a missing string below can only mean a spent budget. Duplicate
            // keys are all kept, in file order, unlike DictView::find(), which answers for the
            // last.
            if (_reader.kind(view->key(i)) != Kind::String)
                return fail(QStringLiteral("The binary property list has a dictionary key that is not a string."));
            auto key = _reader.string(view->key(i));
            if (!key)
                return budgetSpent();
            entries[i].first = std::move(*key);
            if (!build(view->value(i), depth + 1, entries[i].second))
                return false;
        }
        out = PlistValue(std::move(entries));
        return true;
    }

    bool budgetSpent() { return fail(_reader.errorText()); }

    bool fail(QString message)
    {
        _error = std::move(message);
        return false;
    }

    const BinaryPlistReader &_reader;
    std::vector<bool> _onPath;
    int _maxDepth;
    QString _error;
};

Ref write(BinaryPlistWriter &writer, const PlistValue &value)
{
    struct Visitor {
        BinaryPlistWriter &writer;
        Ref operator()(const PlistValue::Null &) const { return writer.addNull(); }
        Ref operator()(bool v) const { return writer.addBool(v); }
        Ref operator()(qint64 v) const { return writer.addInteger(v); }
        Ref operator()(double v) const { return writer.addReal(v); }
        Ref operator()(const PlistValue::Date &v) const { return writer.addDate(v.secondsSince2001); }
        Ref operator()(const QByteArray &v) const { return writer.addData(v); }
        Ref operator()(const QString &v) const { return writer.addString(QStringView(v)); }
        Ref operator()(const PlistValue::Array &items) const
        {
            std::vector<Ref> refs;
            refs.reserve(items.size());
            // addArray() takes the references of the items, so each item, with everything below
            // it, goes to the writer first.
            for (const PlistValue &item : items)
                refs.push_back(write(writer, item));
            return writer.addArray(refs);
        }
        Ref operator()(const PlistValue::Dict &entries) const
        {
            std::vector<std::pair<Ref, Ref>> refs;
            refs.reserve(entries.size());
            for (const auto &[key, item] : entries) {
                // A statement of its own fixes the order: as two arguments of one call, the key
                // and the item could reach the writer either way round.
                const Ref keyRef = writer.addString(QStringView(key));
                refs.emplace_back(keyRef, write(writer, item));
            }
            return writer.addDict(refs);
        }
        Ref operator()(const PlistValue::Uid &v) const { return writer.addUid(v.value); }
    };
    return std::visit(Visitor{writer}, value.variant());
}

} // namespace

Result<PlistValue> toValue(const BinaryPlistReader &reader, Ref ref)
{
    // A fresh builder starts with no marks, but the budget belongs to the reader: converting the
    // same objects again through one reader spends it again.
    TreeBuilder builder(reader);
    PlistValue value;
    if (!builder.build(ref, 0, value))
        return Error{builder.error()};
    return value;
}

QByteArray toBinaryPlist(const PlistValue &value)
{
    BinaryPlistWriter writer;
    const Ref root = write(writer, value);
    return writer.finish(root);
}

} // namespace listra::plist
