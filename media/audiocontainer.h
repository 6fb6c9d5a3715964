#pragma once

#include "common/result.h"

#include <QString>

#include <memory>

struct AVFormatContext;
struct AVStream;

namespace listra::media {

// A local audio file opened with libavformat, positioned at its first audio track.
// Only regular files open, only through the file protocol and only with audio demuxers,
// so a playlist or concat script dressed up as audio cannot pull in other files.
class AudioContainer final {
public:
    ~AudioContainer();
    AudioContainer(const AudioContainer &) = delete;
    AudioContainer &operator=(const AudioContainer &) = delete;

    enum class Tracks { RequireAudio, Any };

    // With Tracks::Any a file without audio opens too; streamIndex() is then -1.
    static Result<std::unique_ptr<AudioContainer>> open(const QString &localPath,
                                                        Tracks tracks = Tracks::RequireAudio);

    [[nodiscard]] bool hasAudio() const { return _streamIndex >= 0; }
    // The media type of the first track ("video", "subtitle", ...), empty when there is none.
    [[nodiscard]] QString firstTrackMediaType() const;

    [[nodiscard]] AVFormatContext *formatContext() const { return _format; }
    [[nodiscard]] AVStream *stream() const;
    [[nodiscard]] int streamIndex() const { return _streamIndex; }
    [[nodiscard]] const QString &path() const { return _path; }

private:
    AudioContainer() = default;

    AVFormatContext *_format = nullptr;
    int _streamIndex = -1;
    QString _path;
};

} // namespace listra::media
