#pragma once

#include "common/result.h"

#include <QString>

namespace listra::media {

// Opens a local audio file and answers its duration in seconds, or why it is not audio.
Result<double> probeDurationSeconds(const QString &localPath);

} // namespace listra::media
