#pragma once

#include <QByteArray>
#include <QStringList>

#include <string_view>

namespace listra::media {

// The one table of what Listra opens: FFmpeg's demuxers that yield an audio stream, with the file
// name extensions audio in each customarily has and the desktop's MIME types for them. FFmpeg
// recognises a file by its content, not its name: the extensions serve the file dialog and the
// titles, the MIME types the desktop entry and the media controls. A demuxer the installed FFmpeg
// lacks is simply never chosen.
struct ContainerFormat {
    const char *demuxer;    // FFmpeg's name (the first of its names where it has several)
    const char *extensions; // space-separated, lower case, may be empty
    const char *mimeTypes;  // space-separated, may be empty
};

inline constexpr ContainerFormat audioFormats[] = {
    // The formats of recordings people keep.
    {"mp3", "mp3 mp2 m2a mpa mpga", "audio/mpeg audio/mp2"},
    {"flac", "flac", "audio/flac"},
    {"ogg", "ogg oga opus spx",
     "audio/ogg audio/x-vorbis+ogg audio/x-opus+ogg audio/x-flac+ogg audio/x-speex+ogg audio/opus"},
    {"wav", "wav", "audio/x-wav"},
    // FFmpeg's one demuxer for the ISO media family (MP4, M4A, M4B, QuickTime, 3GPP).
    {"mov", "m4a m4b m4r mp4 m4v mov 3gp 3g2 mj2 f4a f4b f4v",
     "audio/mp4 audio/x-m4a audio/x-m4b audio/x-m4r"},
    {"aac", "aac adts", "audio/aac"},
    {"matroska", "mka mkv webm mk3d", "audio/x-matroska audio/webm"},
    {"asf", "wma asf wmv", "audio/x-ms-wma"},
    {"aiff", "aif aiff aifc", "audio/x-aiff audio/x-aifc"},
    {"ape", "ape", "audio/x-ape"},
    {"wv", "wv wvp", "audio/x-wavpack"},
    {"dsf", "dsf", "audio/x-dsf"},
    {"tta", "tta", "audio/x-tta"},
    {"mpc", "mpc mpp mp+", "audio/x-musepack"},
    {"mpc8", "", ""},
    {"au", "au snd", "audio/basic"},
    {"caf", "caf", ""},
    {"w64", "w64", ""},
    {"ac3", "ac3", "audio/ac3"},
    {"eac3", "eac3 ec3", ""},
    {"dts", "dts", "audio/vnd.dts"},
    {"dtshd", "dtshd", "audio/vnd.dts.hd"},
    {"truehd", "thd", ""},
    {"mlp", "mlp", ""},
    {"spdif", "spdif", ""},
    {"loas", "loas latm", ""},
    {"rm", "ra rm rmvb", "audio/vnd.rn-realaudio"},
    {"ivr", "ivr", ""},
    {"amr", "amr 3ga", "audio/AMR"},
    {"amrnb", "", ""},
    {"amrwb", "awb", "audio/AMR-WB"},
    {"gsm", "gsm", "audio/x-gsm"},
    {"g722", "g722", ""},
    {"g723_1", "g723_1", ""},
    {"g726", "", ""},
    {"g726le", "", ""},
    {"g729", "g729", ""},
    {"bit", "", ""},
    {"ilbc", "lbc", ""},
    {"codec2", "c2", ""},
    {"codec2raw", "", ""},
    {"voc", "voc", "audio/x-voc"},
    {"shn", "shn", ""},
    {"tak", "tak", ""},
    {"oma", "oma omg aa3", ""},
    {"aa", "aa", "audio/x-pn-audibleaudio"},
    {"xwma", "xwma", ""},
    {"sox", "sox", ""},
    {"ircam", "ircam", ""},
    {"nistsphere", "nist sph", ""},
    {"avr", "avr", ""},
    {"epaf", "", ""},
    {"qcp", "qcp", ""},
    {"vqf", "vqf vql", ""},
    {"sbc", "sbc msbc", ""},
    {"aptx", "aptx", ""},
    {"aptx_hd", "aptxhd", ""},
    {"dfpwm", "dfpwm", ""},
    {"dss", "dss", ""},
    {"act", "", ""},
    {"pvf", "pvf", ""},
    {"wsd", "wsd", ""},
    {"hcom", "", ""},
    {"sds", "sds", ""},
    {"sdx", "sdx", ""},
    {"mmf", "mmf", ""},
    {"daud", "daud", ""},
    {"s337m", "", ""},
    {"sln", "sln", ""},
    {"wve", "", ""},
    {"rso", "rso", ""},
    {"nsp", "nsp", ""},
    // Raw samples without a header: only ever chosen by their extensions.
    {"alaw", "al", ""},
    {"mulaw", "ul", ""},
    {"s8", "sb", ""},
    {"u8", "ub", ""},
    {"s16le", "sw", ""},
    {"u16le", "uw", ""},
    {"s16be", "", ""},
    {"u16be", "", ""},
    {"s24be", "", ""},
    {"s24le", "", ""},
    {"u24be", "", ""},
    {"u24le", "", ""},
    {"s32be", "", ""},
    {"s32le", "", ""},
    {"u32be", "", ""},
    {"u32le", "", ""},
    {"f32be", "", ""},
    {"f32le", "", ""},
    {"f64be", "", ""},
    {"f64le", "", ""},
    {"vidc", "", ""},
    // Amiga sound (8SVX and its kin).
    {"iff", "8svx 16sv maud", ""},
    // Tracker modules and the music of game consoles, played by their own libraries.
    {"libopenmpt", "mod s3m xm it mptm mo3 669 mtm med okt stm ult umx far amf ams dbm dmf dsm mdl mt2 ptm",
     "audio/x-mod audio/x-s3m audio/x-xm audio/x-it audio/x-stm audio/x-mo3"},
    {"libgme", "nsf nsfe spc gbs vgm vgz gym hes kss ay", ""},
    // The sound of games.
    {"aax", "", ""},
    {"ace", "", ""},
    {"acm", "acm", ""},
    {"adp", "", ""},
    {"ads", "ss2", ""},
    {"adx", "adx", ""},
    {"aea", "aea", ""},
    {"afc", "afc", ""},
    {"aix", "aix", ""},
    {"alp", "", ""},
    {"apc", "", ""},
    {"apm", "", ""},
    {"argo_asf", "", ""},
    {"argo_cvg", "", ""},
    {"asf_o", "", ""},
    {"ast", "ast", ""},
    {"bfstm", "bfstm bcstm", ""},
    {"binka", "binka", ""},
    {"boa", "", ""},
    {"brstm", "brstm", ""},
    {"dcstr", "", ""},
    {"derf", "", ""},
    {"ea_cdata", "cdata", ""},
    {"fsb", "fsb", ""},
    {"fwse", "fwse", ""},
    {"genh", "genh", ""},
    {"hca", "hca", ""},
    {"iss", "", ""},
    {"kvag", "", ""},
    {"mca", "mca", ""},
    {"msf", "msf", ""},
    {"mtaf", "mtaf", ""},
    {"musx", "musx", ""},
    {"pp_bnk", "", ""},
    {"redspark", "", ""},
    {"rsd", "rsd", ""},
    {"scd", "", ""},
    {"sol", "", ""},
    {"svag", "svag", ""},
    {"svs", "svs", ""},
    {"vag", "vag", ""},
    {"vpk", "vpk", ""},
    {"wsaud", "", ""},
    {"xa", "", ""},
    {"xvag", "xvag", ""},
    // Containers of video, whose sound Listra plays.
    {"avi", "avi", ""},
    {"flv", "flv", ""},
    {"live_flv", "", ""},
    {"kux", "kux", ""},
    {"mpeg", "mpg mpeg vob", ""},
    {"mpegts", "m2ts mts m2t", ""},
    {"mxf", "mxf", ""},
    {"nut", "nut", ""},
    {"dv", "dv dif", ""},
    {"gxf", "gxf", ""},
    {"lxf", "lxf", ""},
    {"wtv", "wtv", ""},
    {"nsv", "nsv", ""},
    {"nuv", "nuv", ""},
    {"ty", "ty", ""},
    {"pva", "pva", ""},
    {"r3d", "r3d", ""},
    {"vividas", "viv", ""},
    {"vivo", "vivo", ""},
    {"swf", "swf", ""},
    {"smjpeg", "", ""},
    {"mv", "", ""},
    {"dhav", "dav", ""},
    {"ifv", "ifv", ""},
    {"lmlm4", "", ""},
    {"lvf", "lvf", ""},
    {"mlv", "mlv", ""},
    {"mxg", "mxg", ""},
    {"sdr2", "sdr2", ""},
    {"sga", "sga", ""},
    {"pmp", "pmp", ""},
    {"mtv", "", ""},
    {"moflex", "moflex", ""},
    {"3dostr", "", ""},
    {"4xm", "", ""},
    {"argo_brp", "", ""},
    {"avs", "", ""},
    {"bethsoftvid", "", ""},
    {"bfi", "", ""},
    {"bink", "bik bk2", ""},
    {"bmv", "bmv", ""},
    {"c93", "", ""},
    {"cdxl", "cdxl", ""},
    {"dsicin", "", ""},
    {"dxa", "", ""},
    {"ea", "", ""},
    {"film_cpk", "cpk", ""},
    {"flic", "", ""},
    {"gdv", "gdv", ""},
    {"idcin", "", ""},
    {"ipmovie", "", ""},
    {"jv", "", ""},
    {"mm", "", ""},
    {"mvi", "mvi", ""},
    {"paf", "", ""},
    {"psxstr", "", ""},
    {"rl2", "", ""},
    {"roq", "", ""},
    {"rpl", "", ""},
    {"siff", "", ""},
    {"simbiosis_imx", "", ""},
    {"smk", "smk", ""},
    {"smush", "", ""},
    {"thp", "thp", ""},
    {"tiertexseq", "", ""},
    {"tmv", "", ""},
    {"vmd", "", ""},
    {"wc3movie", "", ""},
    {"wsvqa", "", ""},
    {"xmv", "xmv", ""},
    {"yop", "yop", ""},
};

// Demuxers that read a description of other files or of a network stream and then open those:
// never used, whatever a file is called, and named in the refusal.
struct RefusedFormat {
    const char *demuxer;
    const char *what; // "a playlist": the refusal reads "a playlist, not audio"
};

inline constexpr RefusedFormat refusedFormats[] = {
    {"hls", "a playlist"},
    {"dash", "a playlist"},
    {"concat", "a playlist"},
    {"imf", "a playlist"},
    {"webm_dash_manifest", "a playlist"},
    {"sdp", "a network stream description"},
    {"rtsp", "a network stream description"},
    {"rtp", "a network stream description"},
    {"sap", "a network stream description"},
    {"image2", "an image sequence"},
    {"lavfi", "a filter graph"},
    // Text that synthesises tones: not a recording, and its reader takes hand-written text.
    {"sbg", "a sound script"},
};

// The desktop's types of lists of other files (playlists, cue sheets): refused as such, whatever
// reads them.
inline constexpr const char *playlistMimeTypes[] = {
    "audio/x-mpegurl", "application/vnd.apple.mpegurl", "audio/x-scpls", "audio/x-ms-asx", "application/xspf+xml",
    "audio/x-iriver-pla", "application/vnd.ms-wpl", "application/x-cue", "application/smil+xml",
};

// "mp3,flac,…": every demuxer of the table, as FFmpeg's format_whitelist option takes them.
[[nodiscard]] inline QByteArray demuxerWhitelist()
{
    QByteArrayList names;
    for (const ContainerFormat &format : audioFormats) {
        if (!names.contains(format.demuxer))
            names.append(format.demuxer);
    }
    return names.join(',');
}

namespace detail {
template <auto field>
[[nodiscard]] QStringList eachOnce()
{
    QStringList all;
    for (const ContainerFormat &format : audioFormats) {
        for (const QString &word : QString::fromLatin1(format.*field).split(u' ', Qt::SkipEmptyParts)) {
            if (!all.contains(word))
                all.append(word);
        }
    }
    return all;
}
} // namespace detail

// The extensions of all the formats, each once, in the order of the table.
[[nodiscard]] inline QStringList audioFileExtensions()
{
    static const QStringList extensions = detail::eachOnce<&ContainerFormat::extensions>();
    return extensions;
}

// The MIME types of all the formats, each once, in the order of the table.
[[nodiscard]] inline QStringList audioMimeTypes()
{
    static const QStringList types = detail::eachOnce<&ContainerFormat::mimeTypes>();
    return types;
}

// Whether the demuxer is one of the table's.
[[nodiscard]] inline bool isAudioDemuxer(std::string_view demuxer)
{
    for (const ContainerFormat &format : audioFormats) {
        if (demuxer == format.demuxer)
            return true;
    }
    return false;
}

// What the demuxer reads when it is one that is never used; null for the others.
[[nodiscard]] inline const char *refusedFormatKind(std::string_view demuxer)
{
    for (const RefusedFormat &format : refusedFormats) {
        if (demuxer == format.demuxer)
            return format.what;
    }
    return nullptr;
}

} // namespace listra::media
