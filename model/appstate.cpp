#include "model/appstate.h"

#include "model/fileio.h"
#include "model/sessioncodec.h"

#include <QFile>

namespace listra {

AppState::AppState(double time, std::optional<QUrl> url, const Playlist &playlist)
    : playlistURL(std::move(url)), currentTime(time)
{
    const PlaylistEntryPtr &current = playlist.currentEntry();
    currentEntryIndex = current ? playlist.indexOfUrl(current->url()) : -1;
    if (current) {
        currentTimeRangeSet = current->currentTimeRangeSet();
        zeros = current->zeros();
    }
}

Status saveAppState(const AppState &state, const QString &path)
{
    if (!state.playlistURL) {
        QFile::remove(path);
        return {};
    }
    return writeWholeFileAtomically(path, encodeAppState(state));
}

std::optional<AppState> readAppState(const QString &path)
{
    Result<QByteArray> bytes = readWholeFile(path, qint64(64) << 20);
    if (!bytes)
        return std::nullopt;
    Result<AppState> state = decodeAppState(*bytes);
    if (!state)
        return std::nullopt;
    return std::move(state).value();
}

} // namespace listra
