#pragma once

#include "common/result.h"

#include <QByteArray>

namespace listra::cli {

// The session file as JSON, key for key in stored order: URL dictionaries as absolute URL text,
// dates as ISO 8601 UTC text with milliseconds, data as base64; absent defaulted keys appear with
// their defaults after the stored ones. The file is decoded strictly first, so a file that the
// application would refuse is refused here too. With derived, each entry also gets "title",
// "directory", "ageText" and "durationText".
Result<QByteArray> dumpSessionJson(const QByteArray &sessionBytes, bool derived);

} // namespace listra::cli
