#pragma once

#include "common/result.h"

#include <QString>

namespace listra::media {

// What a file holds, learnt without decoding it.
struct TrackSummary {
    bool hasAudio = false;
    QString firstTrackMediaType; // "audio", "video", … of the first track; empty when none
};

// Fails when the file cannot be opened as a media file at all.
Result<TrackSummary> describeTracks(const QString &localPath);

} // namespace listra::media
