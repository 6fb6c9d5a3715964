/*
 * Takes a snapshot of the session from the playlist, and writes it to the state file or reads it
 * back. A missing file stands for a session without a URL on both sides: saving such a session
 * removes the file, and reading then gives an empty optional, not an error.
 */
#include "model/appstate.h"

#include "model/fileio.h"
#include "model/sessioncodec.h"

#include <QFile>
#include <QFileInfo>

namespace listra {

AppState::AppState(double time, std::optional<QUrl> url, const Playlist &playlist)
    : playlistURL(std::move(url)), currentTime(time)
{
    const PlaylistEntryPtr &current = playlist.currentEntry();
    // With no current entry the index is set to -1, not left empty.
    currentEntryIndex = current ? playlist.indexOfUrl(current->url()) : -1;
    if (current) {
        currentTimeRangeSet = current->currentTimeRangeSet();
        zeros = current->zeros();
        currentListeningCounted = current->hasBeenCompleted();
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

Result<std::optional<AppState>> readAppState(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::optional<AppState>();
    Result<QByteArray> bytes = readWholeFile(path, qint64(64) << 20);
    // A failed read passes its error on here, so the one check below covers reading and decoding.
    Result<AppState> state = bytes ? decodeAppState(*bytes) : Result<AppState>(bytes.error());
    if (!state)
        return Error{QStringLiteral("The state file “%1” could not be read: %2").arg(path, state.errorMessage())};
    return std::optional<AppState>(std::move(state).value());
}

} // namespace listra
