/*
 * Opens a local file with libavformat in stages: checks on the file itself, an open limited to
 * listed protocols and demuxers, a probe of the streams, then the choice of a track. Each stage
 * that fails returns a readable error, and the half-built container closes whatever was opened as
 * it goes out of scope. FFmpeg's log is cleared before the open and before the probe, so that a
 * reason quoted in an error belongs to that step.
 */
#include "media/audiocontainer.h"

#include "media/audioformats.h"
#include "media/ffmpeglog.h"
#include "media/formatrefusal.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace listra::media {

AudioContainer::~AudioContainer()
{
    // Does nothing when _format is null, as it is after a failed open: avformat_open_input frees
    // the context and resets the pointer itself.
    avformat_close_input(&_format);
}

// Call only when hasAudio() is true, since an index of -1 would read before the array. The stream
// belongs to the container and goes with it.
AVStream *AudioContainer::stream() const
{
    return _format->streams[_streamIndex];
}

QString AudioContainer::firstTrackMediaType() const
{
    if (_format->nb_streams == 0)
        return {};
    // FFmpeg answers null for a type it has no name for, which also gives an empty string.
    const char *name = av_get_media_type_string(_format->streams[0]->codecpar->codec_type);
    return name ? QString::fromLatin1(name) : QString();
}

Result<std::unique_ptr<AudioContainer>> AudioContainer::open(const QString &localPath, Tracks tracks)
{
    FfmpegLog::install();
    const QString absolute = QFileInfo(localPath).absoluteFilePath();
    const QByteArray native = QFile::encodeName(absolute);

    // stat first: opening a FIFO would block, and devices or directories are never audio.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return Error{QStringLiteral("%1: cannot open (%2)").arg(localPath, QString::fromLocal8Bit(std::strerror(errno)))};
    if (!S_ISREG(info.st_mode))
        return Error{QStringLiteral("%1: not an audio file (not a regular file)").arg(localPath)};
    // Nothing to read, and not read at all: the files of /proc and /sys that say they are
    // empty may block a read for good (/proc/kmsg).
    if (info.st_size == 0)
        return Error{QStringLiteral("%1: an empty file, not audio").arg(localPath)};

    // The constructor is private, so make_unique cannot reach it.
    auto container = std::unique_ptr<AudioContainer>(new AudioContainer);
    container->_path = localPath;

    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    static const QByteArray formatWhitelist = demuxerWhitelist();
    av_dict_set(&options, "format_whitelist", formatWhitelist.constData(), 0);
    // QuickTime's references to media in other files stay unfollowed (FFmpeg's default, kept so).
    av_dict_set(&options, "enable_drefs", "0", 0);
    FfmpegLog::clear();
    // The explicit protocol and absolute path keep a colon in a name from being read as a
    // protocol: "talk:1.mp3" in /music becomes "file:/music/talk:1.mp3".
    const QByteArray url = QByteArrayLiteral("file:") + native;
    int rc = avformat_open_input(&container->_format, url.constData(), nullptr, &options);
    // The open leaves the options it did not use in the dictionary, so it is freed before the
    // result is checked, on success and failure alike.
    av_dict_free(&options);
    if (rc < 0)
        return Error{QStringLiteral("%1: %2").arg(localPath, formatRefusal(absolute, FfmpegLog::reason(rc)))};

    FfmpegLog::clear();
    // Some formats declare their streams only in the packets, so the track can be chosen only
    // after this has read some.
    rc = avformat_find_stream_info(container->_format, nullptr);
    if (rc < 0)
        return Error{QStringLiteral("%1: not an audio file (%2)").arg(localPath, FfmpegLog::reason(rc))};

    // The first audio track, in file order (not the "best" one FFmpeg would pick).
    for (unsigned i = 0; i < container->_format->nb_streams; ++i) {
        const AVCodecParameters *parameters = container->_format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && !(container->_format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            container->_streamIndex = int(i);
            break;
        }
    }
    // Returns before any stream is discarded, so all tracks stay readable.
    if (container->_streamIndex < 0 && tracks == Tracks::Any)
        return container;
    if (container->_streamIndex < 0) {
        const QString held = container->firstTrackMediaType();
        if (held == QLatin1String("video"))
            return Error{QStringLiteral("%1: no audio stream (only video)").arg(localPath)};
        if (held == QLatin1String("subtitle"))
            return Error{QStringLiteral("%1: no audio stream (only subtitles)").arg(localPath)};
        return Error{QStringLiteral("%1: no audio stream").arg(localPath)};
    }
    // Reading packets then yields the chosen track alone: with audio at index 1 of three streams,
    // 0 and 2 are dropped.
    for (unsigned i = 0; i < container->_format->nb_streams; ++i) {
        if (int(i) != container->_streamIndex)
            container->_format->streams[i]->discard = AVDISCARD_ALL;
    }
    return container;
}

} // namespace listra::media
