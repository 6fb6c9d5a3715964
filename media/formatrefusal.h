#pragma once

#include <QString>

namespace listra::media {

// Why a regular file that FFmpeg would not open as audio is refused, in a few words the user
// understands: "a playlist, not audio", "not audio (PDF document)". `openReason` is what FFmpeg
// said when it was opened. Reads no more of the file than FFmpeg's probe does
// and never opens the files a playlist names.
[[nodiscard]] QString formatRefusal(const QString &absolutePath, const QString &openReason);

} // namespace listra::media
