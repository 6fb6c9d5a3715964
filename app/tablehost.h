#pragma once

#include "model/playlist.h"
#include "model/playlistentry.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace listra {

// What the playlist table needs of the session: the list itself, the current entry and the
// adding of files. Implemented by the playlist editor; kept narrow so that the table can be
// driven in tests by a small host over a real playlist.
class TableHost {
public:
    virtual ~TableHost() = default;

    // The open session. Opening a session may replace the object, so it is asked for each time.
    virtual Playlist &playlist() = 0;
    // Makes the entry at a row of the filtered list current (a row outside the list: none).
    virtual void selectEntry(qsizetype row) = 0;
    // Adds files and every regular file below folders (in path order) in front of `before`
    // (null: at the end); may run in the background with a progress dialog; `then` runs on the
    // main thread once all were added (not after a cancel), with the first file that is in the
    // session now (none: every one was refused).
    virtual void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                         std::function<void(const std::optional<QUrl> &firstPlaced)> then) = 0;
};

} // namespace listra
