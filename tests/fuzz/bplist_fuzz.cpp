// Any input: the reader must neither crash nor read out of bounds, and whatever decodes must
// re-encode to a file that decodes to the same bytes again.
#include "model/bplistreader.h"
#include "model/bplistvalue.h"

#include <cstdint>
#include <cstdlib>

using namespace listra::plist;

namespace {

volatile std::size_t observed; // keeps the accessor calls from being optimised away

void touch(const BinaryPlistReader &reader, Ref ref, std::size_t &sink)
{
    sink += std::size_t(reader.kind(ref));
    sink += reader.boolean(ref).value_or(false);
    sink += std::size_t(reader.integer(ref).value_or(0));
    sink += std::size_t(reader.real(ref).value_or(0) != 0);
    sink += std::size_t(reader.date(ref).value_or(0) != 0);
    sink += std::size_t(reader.uid(ref).value_or(0));
    sink += std::size_t(reader.asciiString(ref).value_or(QLatin1StringView()).size());
    sink += reader.stringEquals(ref, QLatin1StringView("relative"));
    if (const auto text = reader.string(ref))
        sink += std::size_t(text->size());
    if (const auto bytes = reader.data(ref))
        sink += std::size_t(bytes->size());
    if (const auto items = reader.array(ref)) {
        for (quint32 i = 0; i < items->size(); ++i)
            sink += std::size_t(reader.kind(items->at(i)));
    }
    if (const auto entries = reader.dict(ref)) {
        for (quint32 i = 0; i < entries->size(); ++i)
            sink += std::size_t(reader.kind(entries->key(i))) + std::size_t(reader.kind(entries->value(i)));
        sink += entries->find(QLatin1StringView("ranges")).value_or(0);
        sink += entries->find(QLatin1StringView("start")).value_or(0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto reader = BinaryPlistReader::parse(bytes);
    if (!reader)
        return 0;
    std::size_t sink = 0;
    const quint32 objects = std::min<quint32>(reader->objectCount(), 4096);
    for (Ref ref = 0; ref < objects; ++ref)
        touch(*reader, ref, sink);
    touch(*reader, invalidRef, sink);
    observed = sink;

    auto fresh = BinaryPlistReader::parse(bytes); // the first one may have spent its budget
    const auto value = toValue(*fresh);
    if (!value)
        return 0;
    const QByteArray encoded = toBinaryPlist(*value);
    auto again = BinaryPlistReader::parse(encoded);
    if (!again)
        std::abort();
    const auto decoded = toValue(*again);
    // Our writer shares equal strings, so the new file can be smaller than the tree it holds
    // and run out of budget where the original did not; anything else is a fault.
    if (!decoded) {
        if (!again->failed())
            std::abort();
        return 0;
    }
    if (toBinaryPlist(*decoded) != encoded)
        std::abort();
    return 0;
}
