/*
 * Reads a file's tags, ReplayGain, chapters and attached picture from FFmpeg's container metadata.
 * Both entry points open the container themselves and keep it in a local while the helpers follow
 * raw pointers into it; what they return is copied out. A failed opening is an error, whereas
 * oddities inside a readable file become text in a problems list and the rest is still delivered.
 */
#include "media/ffmpegtrackdetails.h"

#include "common/textencoding.h"
#include "media/audiocontainer.h"
#include "media/ffmpeglog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/replaygain.h>
}

#include <cmath>
#include <cstdlib>

namespace listra::media {

namespace {

// Beyond this many a container's chapters are not its chapters but damage; the first are kept.
constexpr int maxChapters = 20000;

// Holds references into the opened container, so it must not outlive it. Notes about badly encoded
// tags gather here until takeProblems() moves them out.
class MetadataReader {
public:
    MetadataReader(const AVFormatContext &format, const AVStream &stream) : _format(format), _stream(stream) {}

    // The first of the keys the file holds (case does not matter), from the container's tags,
    // else the audio track's (Ogg keeps them there).
    QString text(std::initializer_list<const char *> keys)
    {
        // Every key is tried in the container before the track is looked at: for date and year, a
        // container's year beats a track's date. Empty values are passed over.
        for (const AVDictionary *metadata : {_format.metadata, _stream.metadata}) {
            for (const char *key : keys) {
                const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
                if (entry && entry->value && *entry->value)
                    return decoded(key, entry->value);
            }
        }
        return {};
    }

    QStringList takeProblems() { return std::move(_problems); }

private:
    QString decoded(const char *key, const char *value)
    {
        bool clean = true;
        QString text = fromUtf8OrWindows1252(QByteArrayView(value), &clean).trimmed();
        if (!clean)
            _problems.append(QStringLiteral("the tag %1 is not UTF-8; it is read as Windows-1252").arg(QLatin1String(key)));
        // Line breaks and other control characters would break a heading or a tool tip apart.
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control)
                c = u' ';
        }
        return text;
    }

    const AVFormatContext &_format;
    const AVStream &_stream;
    QStringList _problems;
};

// "-6.48 dB" → -6.48; nothing when the text is not a number in the range tags use.
std::optional<double> leadingNumber(const QString &text, double low, double high)
{
    const QByteArray bytes = text.toLatin1();
    char *end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // strtod leaves end at the start when it finds no number. NaN would pass both range
    // comparisons, hence the isfinite test; the bounds themselves are accepted.
    if (end == bytes.constData() || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

// Tries the side data first, then the tags. A file without a gain tag gives no note; one with an
// unreadable gain does.
std::optional<ReplayGain> replayGainOf(const AVStream &stream, MetadataReader &metadata, QStringList &problems)
{
    // FFmpeg reads the tags of MP3, FLAC, Ogg and APE into side data itself; MP4 keeps them as
    // free-form tags only.
    size_t size = 0;
    const auto *data = reinterpret_cast<const AVReplayGain *>(av_stream_get_side_data(&stream, AV_PKT_DATA_REPLAYGAIN, &size));
    if (data && size >= sizeof(AVReplayGain) && data->track_gain != INT32_MIN) {
        // AVReplayGain counts in hundred-thousandths and marks an unknown gain with INT32_MIN:
        // -648000 becomes -6.48 dB. A peak of 0 means unknown, so it stays unset; 100000 is full
        // scale, 1.0.
        ReplayGain gain{data->track_gain / 100000.0, std::nullopt};
        if (data->track_peak > 0)
            gain.trackPeak = data->track_peak / 100000.0;
        return gain;
    }
    const QString gainText = metadata.text({"replaygain_track_gain"});
    if (gainText.isEmpty())
        return std::nullopt;
    const std::optional<double> gain = leadingNumber(gainText, -60.0, 60.0);
    if (!gain) {
        problems.append(QStringLiteral("the ReplayGain tag “%1” is not a gain; it is left out").arg(gainText));
        return std::nullopt;
    }
    ReplayGain result{*gain, std::nullopt};
    const QString peakText = metadata.text({"replaygain_track_peak"});
    // A missing tag arrives as empty text, which leadingNumber turns down, so the peak stays unset
    // without a note. The lower bound keeps out 0.
    if (const std::optional<double> peak = leadingNumber(peakText, 1e-6, 100.0))
        result.trackPeak = peak;
    return result;
}

QList<Chapter> chaptersOf(const AVFormatContext &format, QStringList &problems)
{
    QList<Chapter> chapters;
    const unsigned count = std::min(format.nb_chapters, unsigned(maxChapters));
    if (format.nb_chapters > count)
        problems.append(QStringLiteral("only the first %1 of %2 chapters are kept").arg(count).arg(format.nb_chapters));
    chapters.reserve(qsizetype(count));
    for (unsigned i = 0; i < count; ++i) {
        const AVChapter *chapter = format.chapters[i];
        // av_q2d divides by den, so a zero there would give no usable time. The chapter is
        // dropped, and the list can end up shorter than count.
        if (chapter->time_base.num <= 0 || chapter->time_base.den <= 0)
            continue;
        // Seconds per tick: with a time base of 1/1000, a start of 90500 becomes 90.5 s.
        const double unit = av_q2d(chapter->time_base);
        const AVDictionaryEntry *title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        chapters.append({double(chapter->start) * unit, double(chapter->end) * unit,
                         title && title->value ? fromUtf8OrWindows1252(QByteArrayView(title->value)).simplified() : QString()});
    }
    return chapters;
}

// The attached picture to show: the front cover where the file says which one that is.
const AVStream *coverStream(const AVFormatContext &format)
{
    const AVStream *first = nullptr;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream *stream = format.streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0)
            continue;
        const AVDictionaryEntry *comment = av_dict_get(stream->metadata, "comment", nullptr, 0);
        // The label FFmpeg gives a front cover; it must match exactly. Without one, the first
        // picture that has data is used.
        if (comment && qstrcmp(comment->value, "Cover (front)") == 0)
            return stream;
        if (!first)
            first = stream;
    }
    return first;
}

} // namespace

// Empties the log lines first, as anything earlier work left on this thread would be reported as
// this file's problem. They are taken again after the opening, before the helpers append to the
// same list.
Result<TrackDetails> readTrackDetailsWithFfmpeg(const QString &localPath)
{
    (void)FfmpegLog::takeLines();
    auto opened = AudioContainer::open(localPath);
    if (!opened)
        return opened.error();
    const AudioContainer &container = *opened.value();
    const AVFormatContext &format = *container.formatContext();
    const AVStream &stream = *container.stream();

    TrackDetails details;
    // What the demuxer passed over while it read the tags and chapters (a chapter that ends
    // before it starts, a frame that runs past its tag).
    details.problems = FfmpegLog::takeLines();
    details.codec = QString::fromLatin1(avcodec_get_name(stream.codecpar->codec_id));
    details.sampleRate = stream.codecpar->sample_rate;
    details.channels = stream.codecpar->ch_layout.nb_channels;
    // The track's own rate when known, else that of the whole file, which counts pictures and
    // overhead too; a negative one becomes 0.
    details.bitRate = stream.codecpar->bit_rate > 0 ? stream.codecpar->bit_rate : std::max<std::int64_t>(0, format.bit_rate);

    MetadataReader metadata(format, stream);
    details.tags.title = metadata.text({"title"});
    details.tags.artist = metadata.text({"artist", "album_artist", "author", "performer"});
    details.tags.album = metadata.text({"album"});
    details.tags.track = metadata.text({"track"});
    details.tags.date = metadata.text({"date", "year"});
    details.tags.genre = metadata.text({"genre"});
    details.tags.comment = metadata.text({"comment", "description"});
    details.replayGain = replayGainOf(stream, metadata, details.problems);
    details.chapters = chaptersOf(format, details.problems);
    details.hasCover = coverStream(format) != nullptr;
    // Comes after replayGainOf, which also reads tags through metadata and may add notes.
    details.problems += metadata.takeProblems();
    return details;
}

// Gives an error when the file does not open, an empty reading when it has no picture, and a
// problem text when the picture is of another kind or too large.
Result<CoverReading> readCoverPictureWithFfmpeg(const QString &localPath, qsizetype maxBytes)
{
    auto opened = AudioContainer::open(localPath);
    if (!opened)
        return opened.error();
    CoverReading reading;
    const AVStream *stream = coverStream(*opened.value()->formatContext());
    if (!stream)
        return reading;
    struct Kind { AVCodecID codec; const char *mimeType; const char *extension; };
    static constexpr Kind kinds[] = {{AV_CODEC_ID_MJPEG, "image/jpeg", "jpg"}, {AV_CODEC_ID_PNG, "image/png", "png"},
                                     {AV_CODEC_ID_BMP, "image/bmp", "bmp"},   {AV_CODEC_ID_GIF, "image/gif", "gif"},
                                     {AV_CODEC_ID_WEBP, "image/webp", "webp"}};
    const Kind *kind = nullptr;
    for (const Kind &candidate : kinds) {
        if (candidate.codec == stream->codecpar->codec_id)
            kind = &candidate;
    }
    if (!kind) {
        reading.problem = QStringLiteral("its picture is of a kind that is not shown (%1)")
                              .arg(QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id)));
        return reading;
    }
    // A picture of exactly maxBytes passes. One of 3670016 bytes is reported as 3.5 MB.
    if (stream->attached_pic.size > maxBytes) {
        reading.problem = QStringLiteral("its picture is %1 MB, too large to show")
                              .arg(double(stream->attached_pic.size) / (1024.0 * 1024.0), 0, 'f', 1);
        return reading;
    }
    // The bytes belong to the stream, so the copy this QByteArray constructor makes is what lets
    // the picture outlive the container.
    reading.picture = CoverPicture{
        QByteArray(reinterpret_cast<const char *>(stream->attached_pic.data), stream->attached_pic.size),
        QString::fromLatin1(kind->mimeType), QString::fromLatin1(kind->extension)};
    return reading;
}

} // namespace listra::media
