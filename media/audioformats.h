#pragma once

#include <QByteArray>
#include <QStringList>

namespace listra::media {

// The container formats audio is opened from (FFmpeg's names for their demuxers) and the file
// name extensions audio in each customarily has. FFmpeg recognises a file by its content, not
// its name: the extensions only serve to pick files in a dialog.
struct AudioFormat {
    const char *demuxer;
    const char *extensions; // space-separated, may be empty
};

inline constexpr AudioFormat audioFormats[] = {
    {"mp3", "mp3 mp2 m2a mpa"},
    {"flac", "flac"},
    {"ogg", "ogg oga opus spx"},
    {"wav", "wav"},
    // FFmpeg's one demuxer for the ISO media family answers to all six names.
    {"mov", "mov"},
    {"mp4", "mp4"},
    {"m4a", "m4a m4b"},
    {"3gp", "3gp"},
    {"3g2", "3g2"},
    {"mj2", ""},
    {"aac", "aac"},
    {"matroska", "mka mkv"},
    {"webm", "webm"},
    {"asf", "wma asf"},
    {"aiff", "aif aiff aifc"},
    {"ape", "ape"},
    {"wv", "wv"},
    {"dsf", "dsf"},
    {"tta", "tta"},
    {"mpc", "mpc"},
    {"mpc8", ""},
    {"au", "au snd"},
    {"caf", "caf"},
    {"w64", "w64"},
};

// "mp3,flac,…": every demuxer above, as FFmpeg's format_whitelist option takes them.
[[nodiscard]] inline QByteArray demuxerWhitelist()
{
    QByteArrayList names;
    for (const AudioFormat &format : audioFormats)
        names.append(format.demuxer);
    return names.join(',');
}

// The extensions of all the formats, each once, in the order above.
[[nodiscard]] inline QStringList audioFileExtensions()
{
    QStringList extensions;
    for (const AudioFormat &format : audioFormats) {
        for (const QString &extension : QString::fromLatin1(format.extensions).split(u' ', Qt::SkipEmptyParts)) {
            if (!extensions.contains(extension))
                extensions.append(extension);
        }
    }
    return extensions;
}

} // namespace listra::media
