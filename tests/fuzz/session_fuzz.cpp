// Arbitrary bytes as a session file and as a state file: decoding must fail cleanly or succeed,
// and what decodes must encode and decode again.
#include "model/sessioncodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (listra::Result<listra::PlaylistPtr> session = listra::decodeSession(bytes)) {
        const QByteArray again = listra::encodeSession(**session);
        if (!listra::decodeSession(again))
            __builtin_trap();
    }
    if (listra::Result<listra::AppState> state = listra::decodeAppState(bytes)) {
        if (!listra::decodeAppState(listra::encodeAppState(*state)))
            __builtin_trap();
    }
    return 0;
}
