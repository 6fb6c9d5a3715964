#pragma once

#include "media/trackdetails.h"

namespace listra::media {

// The FFmpeg side of readTrackDetails and readCoverPicture: the container's metadata, chapters
// and attached pictures.
Result<TrackDetails> readTrackDetailsWithFfmpeg(const QString &localPath);
Result<CoverReading> readCoverPictureWithFfmpeg(const QString &localPath, qsizetype maxBytes);

} // namespace listra::media
