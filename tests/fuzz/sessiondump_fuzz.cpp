// Arbitrary bytes as a session file for listra-cli dump: the dump must fail cleanly or give JSON
// that import takes back to the session the window reads from those bytes.
#include "cli/sessiondump.h"
#include "cli/sessionimport.h"
#include "model/sessioncodec.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

QJsonDocument dumpOf(const listra::Playlist &session)
{
    const listra::Result<QByteArray> json = listra::cli::dumpSessionJson(listra::encodeSession(session), false);
    if (!json)
        __builtin_trap();
    return QJsonDocument::fromJson(*json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const listra::Result<QByteArray> json = listra::cli::dumpSessionJson(bytes, false);
    const listra::Result<listra::PlaylistPtr> decoded = listra::decodeSession(bytes);
    if (json.ok() != decoded.ok())
        __builtin_trap();
    if (!json)
        return 0;
    (void)listra::cli::dumpSessionJson(bytes, true);
    const listra::Result<listra::PlaylistPtr> imported = listra::cli::sessionFromJson(*json);
    if (!imported || dumpOf(**imported) != dumpOf(**decoded))
        __builtin_trap();
    return 0;
}
