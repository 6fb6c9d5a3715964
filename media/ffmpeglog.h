#pragma once

#include <QString>
#include <QStringList>

namespace listra::media {

// FFmpeg prints to stderr by default; the project keeps it quiet and shows its last error
// line to the user instead, as part of one readable message.
class FfmpegLog final {
public:
    // Installs the silent logger (once per process).
    static void install();
    // Forgets the last error seen on this thread.
    static void clear();
    // The last error line FFmpeg logged on this thread, or the text of the code when there was none.
    [[nodiscard]] static QString reason(int errorCode);
    // The error lines logged on this thread since the last call, each once, the first few only.
    [[nodiscard]] static QStringList takeLines();
};

} // namespace listra::media
