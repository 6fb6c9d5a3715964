#pragma once

#include "common/result.h"
#include "model/playlist.h"

#include <QByteArray>

namespace listra::cli {

// A session from JSON of the shape the dump writes (derived keys are ignored). Required keys
// must be present with the right kind; unknown keys are refused so that a typo is not lost.
Result<PlaylistPtr> sessionFromJson(const QByteArray &json);

} // namespace listra::cli
