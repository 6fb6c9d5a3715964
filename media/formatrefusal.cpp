#include "media/formatrefusal.h"

#include "media/audioformats.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QMimeDatabase>

#include <string>

namespace listra::media {

namespace {

// The demuxer FFmpeg picks for the file by its content (and name), without opening it; empty when
// none fits.
std::string probedDemuxer(const QString &absolutePath)
{
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(absolutePath);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext *input = nullptr;
    const int rc = avio_open2(&input, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return {};
    const AVInputFormat *format = nullptr;
    if (av_probe_input_buffer2(input, &format, url.constData(), nullptr, 0, 0) < 0)
        format = nullptr;
    avio_closep(&input);
    if (!format)
        return {};
    const std::string names = format->name;
    return names.substr(0, names.find(','));
}

bool isPlaylistType(const QMimeType &type)
{
    for (const char *playlist : playlistMimeTypes) {
        if (type.inherits(QString::fromLatin1(playlist)))
            return true;
    }
    return false;
}

// A kind the desktop knows that says more than "not audio": a picture, a document, text.
QString desktopKind(const QMimeType &type)
{
    const QString name = type.name();
    if (!type.isValid() || type.isDefault() || name.startsWith(QLatin1String("audio/"))
        || name.startsWith(QLatin1String("video/")) || name == QLatin1String("inode/x-empty"))
        return {};
    return type.comment();
}

} // namespace

QString formatRefusal(const QString &absolutePath, const QString &openReason)
{
    const std::string demuxer = probedDemuxer(absolutePath);
    if (const char *kind = refusedFormatKind(demuxer))
        return QStringLiteral("%1, not audio").arg(QLatin1String(kind));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(absolutePath);
    if (isPlaylistType(type))
        return QStringLiteral("a playlist, not audio");
    // One of the audio formats that FFmpeg could not read: damaged, or cut off before its audio.
    if (!demuxer.empty() && isAudioDemuxer(demuxer))
        return QStringLiteral("not an audio file (%1)").arg(openReason);
    if (const QString kind = desktopKind(type); !kind.isEmpty())
        return QStringLiteral("not audio (%1)").arg(kind);
    if (const AVInputFormat *format = demuxer.empty() ? nullptr : av_find_input_format(demuxer.c_str()))
        return QStringLiteral("not audio (FFmpeg reads it as %1)")
            .arg(QString::fromUtf8(format->long_name ? format->long_name : format->name));
    return QStringLiteral("not an audio file (%1)").arg(openReason);
}

} // namespace listra::media
