#pragma once

#include "common/result.h"
#include "model/applocations.h"
#include "model/playlist.h"
#include "model/timerangeset.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace listra {

// What the state file restores between runs: the open session, the current entry, where
// playback stood and the current listening of that entry.
struct AppState {
    std::optional<QUrl> playlistURL;
    double currentTime = 0;
    std::optional<qint64> currentEntryIndex;
    TimeRangeSetPtr currentTimeRangeSet; // the current entry's own set, shared
    std::optional<QList<double>> zeros;
    // That listening was counted as a play already: the next start must not count it again.
    bool currentListeningCounted = false;

    AppState() = default;
    // The state to save for the session at playlistURL (none for an unsaved session).
    AppState(double currentTime, std::optional<QUrl> playlistURL, const Playlist &playlist);
};

// Writes the state for the session, or removes the state file when the session has no file.
Status saveAppState(const AppState &state, const QString &path = stateFilePath());
// What the state file holds: none when there is no state file (a first start, a session without
// a file), the reason when it cannot be read or is damaged.
Result<std::optional<AppState>> readAppState(const QString &path = stateFilePath());

} // namespace listra
