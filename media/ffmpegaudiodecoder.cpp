#include "media/ffmpegaudiodecoder.h"

#include "media/ffmpeglog.h"
#include "media/lametag.h"
#include "media/mp3framewalk.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace listra::media {

namespace {

// Decoders with a bit reservoir (MP3) need audio before the target after a seek to give the
// same samples as a decode from the start. 4608 samples serve at 128 kbit/s, but at low
// bitrates the reservoir reaches back over more, smaller frames (511 bytes are five frames
// at 32 kbit/s), so take four times that.
constexpr std::int64_t seekPrerollFrames = 4 * 4608;
// How far before the estimated end counting starts when measuring the length.
constexpr double tailSeconds = 1.0;

struct IndexEntry {
    std::int64_t position;
    std::int64_t timestamp;
    int size;
    int distance;
    int flags;
};

// The seek index a demuxer built while reading: a new demuxer of the same file that starts
// with it seeks at once instead of reading its way to the target.
std::vector<IndexEntry> seekIndexOf(AVStream *stream)
{
    std::vector<IndexEntry> entries;
    const int count = avformat_index_get_entries_count(stream);
    entries.reserve(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        entries.push_back({entry->pos, entry->timestamp, entry->size, entry->min_distance, entry->flags});
    }
    return entries;
}

// Only for demuxers that build their index by reading (MP3 and the like): the others (MP4,
// FLAC with a seek table) rebuild theirs at every open, and entries added to such an index land
// in its middle, each one moving the rest: thousands of MP4 edits took minutes. Entries come in
// timestamp order and go after what the new demuxer holds, so adding them takes linear time.
// The demuxer goes on adding every packet it reads to the index, in its place, which moves all
// the entries after it: one point a second is kept, enough to land near any target, so that
// playing on through an indexed file does not move a whole index per packet.
void addSeekIndex(AVFormatContext *format, AVStream *stream, const std::vector<IndexEntry> &entries)
{
    if (!(format->iformat->flags & AVFMT_GENERIC_INDEX))
        return;
    const std::int64_t spacing = std::max<std::int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream->time_base));
    const int held = avformat_index_get_entries_count(stream);
    std::int64_t last = held > 0 ? avformat_index_get_entry(stream, held - 1)->timestamp : INT64_MIN;
    for (const IndexEntry &entry : entries) {
        if (last != INT64_MIN && entry.timestamp - last < spacing)
            continue;
        av_add_index_entry(stream, entry.position, entry.timestamp, entry.size, entry.distance, entry.flags);
        last = entry.timestamp;
    }
}

} // namespace

struct SeekIndex {
    std::vector<IndexEntry> entries;
};

namespace {

// "AAC (Advanced Audio Coding)", or for a codec FFmpeg has no name for, the container's tag of it.
QString codecDescription(const AVCodecParameters &parameters)
{
    if (const AVCodecDescriptor *descriptor = avcodec_descriptor_get(parameters.codec_id))
        return QString::fromUtf8(descriptor->long_name ? descriptor->long_name : descriptor->name);
    // WAV and AVI number their codecs; the others name them with four letters.
    QString tag;
    if (parameters.codec_tag <= 0xFFFF) {
        tag = QStringLiteral("0x%1").arg(parameters.codec_tag, 4, 16, QLatin1Char('0'));
    } else {
        char letters[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(letters, parameters.codec_tag);
        tag = QString::fromLatin1(letters);
    }
    return QStringLiteral("this kind of audio (the file calls it %1)").arg(tag);
}

// The seek points of an MP3 found by stepping from frame header to frame header, from the first
// packet the demuxer gives (read here into `packet`); they must agree with every point the
// demuxer has found so far. Nothing when the file is not a plain MP3 stream.
std::optional<std::vector<IndexEntry>> walkedSeekPoints(const AudioContainer &container, AVPacket *packet,
                                                        const std::atomic<bool> &cancel)
{
    AVFormatContext *format = container.formatContext();
    AVStream *stream = container.stream();
    if (stream->codecpar->codec_id != AV_CODEC_ID_MP3 || std::strcmp(format->iformat->name, "mp3") != 0)
        return std::nullopt;
    int rc = 0;
    while ((rc = av_read_frame(format, packet)) >= 0 && packet->stream_index != container.streamIndex())
        av_packet_unref(packet);
    if (rc < 0)
        return std::nullopt;
    const std::int64_t position = packet->pos;
    const std::int64_t timestamp = packet->dts;
    av_packet_unref(packet);
    if (position < 0 || timestamp == AV_NOPTS_VALUE)
        return std::nullopt;
    std::vector<Mp3Frame> known;
    for (const IndexEntry &entry : seekIndexOf(stream)) {
        if (entry.timestamp >= timestamp)
            known.push_back({entry.position, entry.timestamp});
    }
    // A point a second, as addSeekIndex keeps them.
    const std::int64_t spacing = std::max<std::int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream->time_base));
    const auto frames = walkMp3Frames(container.path(), {position, timestamp}, stream->time_base.num,
                                      stream->time_base.den, spacing, known, cancel);
    if (!frames || frames->empty())
        return std::nullopt;
    std::vector<IndexEntry> points;
    points.reserve(frames->size());
    for (const Mp3Frame &frame : *frames)
        points.push_back({frame.position, frame.timestamp, 0, 0, AVINDEX_KEYFRAME});
    return points;
}

// Reads the container once on a demuxer of its own, handing out the seek points found so far.
class FfmpegSeekPointScan final : public SeekPointScan {
public:
    explicit FfmpegSeekPointScan(std::unique_ptr<AudioContainer> container)
        : _container(std::move(container)), _thread([this] { run(); })
    {
    }
    ~FfmpegSeekPointScan() override
    {
        _cancel = true;
        _thread.join();
    }
    FfmpegSeekPointScan(const FfmpegSeekPointScan &) = delete;
    FfmpegSeekPointScan &operator=(const FfmpegSeekPointScan &) = delete;

    // The points with timestamps in [from, to], once the scan has passed `to` or ended.
    std::vector<IndexEntry> pointsBetween(std::int64_t from, std::int64_t to)
    {
        std::unique_lock guard(_mutex);
        _changed.wait(guard, [&] { return _done || _reached >= to; });
        const auto first = std::lower_bound(_points.begin(), _points.end(), from,
                                            [](const IndexEntry &entry, std::int64_t t) { return entry.timestamp < t; });
        std::vector<IndexEntry> near;
        for (auto entry = first; entry != _points.end() && entry->timestamp <= to; ++entry)
            near.push_back(*entry);
        return near;
    }

private:
    // Points are handed out this many packets at a time.
    static constexpr int batchPackets = 512;

    void run()
    {
        AVFormatContext *format = _container->formatContext();
        AVStream *stream = _container->stream();
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (int(i) != _container->streamIndex())
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        AVPacket *packet = av_packet_alloc();
        if (packet) {
            if (auto walked = walkedSeekPoints(*_container, packet, _cancel)) {
                av_packet_free(&packet);
                std::lock_guard guard(_mutex);
                _points = std::move(*walked);
                _reached = _points.back().timestamp;
                _done = true;
                _changed.notify_all();
                return;
            }
        }
        int packets = 0;
        std::int64_t reached = INT64_MIN;
        auto publish = [&](bool done) {
            // The demuxer thins out its index as it grows, so the new points are those after the
            // last one handed out, wherever they now stand.
            const int count = avformat_index_get_entries_count(stream);
            std::lock_guard guard(_mutex);
            int first = count;
            while (first > 0 && (_points.empty() || avformat_index_get_entry(stream, first - 1)->timestamp > _points.back().timestamp))
                --first;
            for (int i = first; i < count; ++i) {
                const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
                _points.push_back({entry->pos, entry->timestamp, entry->size, entry->min_distance, entry->flags});
            }
            _reached = reached;
            _done = done;
            _changed.notify_all();
        };
        while (packet && !_cancel.load(std::memory_order_relaxed) && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == _container->streamIndex()) {
                const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (at != AV_NOPTS_VALUE)
                    reached = std::max(reached, at);
                if (++packets % batchPackets == 0)
                    publish(false);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        publish(true);
    }

    std::unique_ptr<AudioContainer> _container;
    std::atomic<bool> _cancel{false};
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<IndexEntry> _points;
    std::int64_t _reached = INT64_MIN;
    bool _done = false;
    std::thread _thread; // last: it starts once the rest is in place
};

} // namespace

namespace {

std::uint64_t layoutHash(const AVChannelLayout &layout)
{
    return (std::uint64_t(layout.order) << 56) ^ (std::uint64_t(layout.nb_channels) << 48)
        ^ (layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0);
}

} // namespace


FfmpegAudioDecoder::~FfmpegAudioDecoder()
{
    closeStreams();
}

void FfmpegAudioDecoder::closeStreams()
{
    swr_free(&_swr);
    _swrInputFormat = -1;
    av_frame_free(&_frame);
    av_packet_free(&_packet);
    avcodec_free_context(&_codec);
    _container.reset();
    _drained = false;
    _pending.clear();
    _pendingOffset = 0;
}

Error FfmpegAudioDecoder::decodeError(int code, const char *what) const
{
    return Error{QStringLiteral("%1: %2 (%3)").arg(_path, QString::fromLatin1(what), FfmpegLog::reason(code))};
}

Status FfmpegAudioDecoder::openStreams()
{
    auto container = AudioContainer::open(_path);
    if (!container)
        return container.error();
    _container = std::move(container).value();
    AVStream *stream = _container->stream();

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return Error{QStringLiteral("%1: FFmpeg here cannot decode %2").arg(_path, codecDescription(*stream->codecpar))};
    _codec = avcodec_alloc_context3(codec);
    _packet = av_packet_alloc();
    _frame = av_frame_alloc();
    if (!_codec || !_packet || !_frame)
        return Error{QStringLiteral("%1: out of memory").arg(_path)};
    int rc = avcodec_parameters_to_context(_codec, stream->codecpar);
    if (rc < 0)
        return decodeError(rc, "not an audio file");
    _codec->pkt_timebase = stream->time_base;
    _codec->thread_count = 1;
    FfmpegLog::clear();
    rc = avcodec_open2(_codec, codec, nullptr);
    if (rc < 0)
        return Error{QStringLiteral("%1: FFmpeg here cannot decode %2 (%3)")
                         .arg(_path, codecDescription(*stream->codecpar), FfmpegLog::reason(rc))};
    if (_codec->sample_rate <= 0 || _codec->ch_layout.nb_channels <= 0)
        return Error{QStringLiteral("%1: not an audio file (no sample rate or channels)").arg(_path)};
    return {};
}

Result<std::unique_ptr<FfmpegAudioDecoder>> FfmpegAudioDecoder::create(const QString &localPath, SampleFormat format)
{
    auto decoder = std::unique_ptr<FfmpegAudioDecoder>(new FfmpegAudioDecoder(localPath));
    if (Status opened = decoder->openStreams(); !opened)
        return opened.error();
    decoder->_format.sampleRate = decoder->_codec->sample_rate;
    decoder->_format.channels = decoder->_codec->ch_layout.nb_channels;
    decoder->_format.sampleFormat = format;
    const AVRational timeBase = decoder->_container->stream()->time_base;
    decoder->_timestampsPerSample = std::int64_t(timeBase.num) * decoder->_format.sampleRate <= timeBase.den;

    auto total = decoder->measureTotalFrames();
    if (!total)
        return total.error();
    decoder->_totalFrames = total.value();

    // MP4's edit list gives the exact length, but FFmpeg still hands out the encoder's padding
    // of the last packet; trim it so the track ends where it was cut. (Other containers' stated
    // lengths may be estimates, so they are not trusted for this.)
    const AVStream *stream = decoder->_container->stream();
    const AVFormatContext *container = decoder->_container->formatContext();
    const bool editList = std::strncmp(container->iformat->name, "mov,", 4) == 0
        && container->duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
    if (editList && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        const std::int64_t declared = av_rescale_q(start + stream->duration - decoder->_originTimestamp,
                                                   stream->time_base, AVRational{1, decoder->_format.sampleRate});
        const std::int64_t padding = decoder->_totalFrames - declared;
        const std::int64_t packetFrames = std::max(2048, stream->codecpar->frame_size);
        if (declared > 0 && padding > 0 && padding < packetFrames) {
            decoder->_totalFrames = declared;
            decoder->_readLimit = declared;
        }
    }
    return decoder;
}

std::shared_ptr<SeekPointScan> FfmpegAudioDecoder::startSeekPointScan() const
{
    // Only demuxers that build their index by reading gain from a scan.
    if (!_timestampsPerSample || !_container || !(_container->formatContext()->iformat->flags & AVFMT_GENERIC_INDEX))
        return nullptr;
    auto container = AudioContainer::open(_path);
    if (!container)
        return nullptr;
    return std::make_shared<FfmpegSeekPointScan>(std::move(container).value());
}

Result<std::unique_ptr<AudioDecoder>> FfmpegAudioDecoder::reopenAt(std::int64_t frame, SeekPointScan *scan) const
{
    auto decoder = std::unique_ptr<FfmpegAudioDecoder>(new FfmpegAudioDecoder(_path));
    if (Status opened = decoder->openStreams(); !opened)
        return opened.error();
    decoder->_format = _format;
    decoder->_totalFrames = _totalFrames;
    decoder->_readLimit = _readLimit;
    decoder->_originTimestamp = _originTimestamp;
    decoder->_timestampsPerSample = _timestampsPerSample;
    // Only the index entries a seek to frame can land on: the whole index of a long file is
    // most of a decoder's memory.
    AVStream *stream = _container->stream();
    const std::int64_t reach = seekPrerollFrames * 64 + _format.sampleRate;
    const std::int64_t from = _originTimestamp + av_rescale_q(frame - reach, AVRational{1, _format.sampleRate}, stream->time_base);
    const std::int64_t to = _originTimestamp + av_rescale_q(frame, AVRational{1, _format.sampleRate}, stream->time_base);
    std::vector<IndexEntry> near;
    if (auto *points = dynamic_cast<FfmpegSeekPointScan *>(scan); points && frame > 0) {
        near = points->pointsBetween(from, to);
    } else {
        for (const IndexEntry &entry : seekIndexOf(stream)) {
            if (entry.timestamp >= from && entry.timestamp <= to)
                near.push_back(entry);
        }
    }
    addSeekIndex(decoder->_container->formatContext(), decoder->_container->stream(), near);
    if (frame > 0) {
        if (Status sought = decoder->seekToFrame(frame); !sought)
            return sought.error();
    }
    return std::unique_ptr<AudioDecoder>(std::move(decoder));
}

double FfmpegAudioDecoder::durationSeconds() const
{
    return double(_totalFrames) / double(_format.sampleRate);
}

Result<FfmpegAudioDecoder::Decoded> FfmpegAudioDecoder::decodeFrame(OnError onError)
{
    const auto skip = [&](int code, const char *what) {
        if (onError == OnError::SkipAndNote)
            noteDamage(code, what);
    };
    for (;;) {
        FfmpegLog::clear();
        int rc = avcodec_receive_frame(_codec, _frame);
        if (rc == 0) {
            if (_frame->nb_samples <= 0)
                continue;
            if (_frame->sample_rate != _format.sampleRate && onError != OnError::Fail) {
                // A damaged header can claim another rate for one frame; it cannot be played
                // at the file's rate.
                skip(AVERROR_INVALIDDATA, "cannot decode: the sample rate changes within the file");
                continue;
            }
            return Decoded::Frame;
        }
        if (rc == AVERROR_EOF)
            return Decoded::End;
        if (rc != AVERROR(EAGAIN)) {
            if (onError != OnError::Fail) {
                skip(rc, "cannot decode");
                continue;
            }
            return decodeError(rc, "cannot decode");
        }
        if (_drained)
            return Decoded::End;

        FfmpegLog::clear();
        rc = av_read_frame(_container->formatContext(), _packet);
        if (rc == AVERROR_EOF) {
            _drained = true;
            avcodec_send_packet(_codec, nullptr);
            continue;
        }
        if (rc < 0) {
            if (onError != OnError::Fail) {
                // What the container holds beyond cannot be reached: it ends here.
                skip(rc, "cannot read further");
                _drained = true;
                avcodec_send_packet(_codec, nullptr);
                continue;
            }
            return decodeError(rc, "cannot read");
        }
        if (_packet->stream_index != _container->streamIndex()) {
            av_packet_unref(_packet);
            continue;
        }
        _lastPacketTimestamp = _packet->pts;
        FfmpegLog::clear();
        rc = avcodec_send_packet(_codec, _packet);
        av_packet_unref(_packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            if (onError == OnError::Fail)
                return decodeError(rc, "cannot decode");
            skip(rc, "cannot decode");
        }
    }
}

void FfmpegAudioDecoder::noteDamage(int code, const char *what)
{
    if (!_damage) {
        DecodeDamage damage;
        const std::size_t bytesPerFrame = std::size_t(_format.bytesPerFrame());
        std::int64_t frame = _position + std::int64_t((_pending.size() - _pendingOffset) / std::max<std::size_t>(1, bytesPerFrame));
        if (_lastPacketTimestamp != AV_NOPTS_VALUE)
            frame = av_rescale_q(_lastPacketTimestamp - _originTimestamp, _container->stream()->time_base,
                                 AVRational{1, std::max(1, _format.sampleRate)});
        damage.firstSeconds = std::max<double>(0.0, double(frame) / std::max(1, _format.sampleRate));
        damage.reason = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(what), FfmpegLog::reason(code));
        _damage = std::move(damage);
    }
    ++_damage->count;
}

std::int64_t FfmpegAudioDecoder::framePositionOrUnknown() const
{
    const std::int64_t timestamp = _frame->best_effort_timestamp != AV_NOPTS_VALUE ? _frame->best_effort_timestamp : _frame->pts;
    if (timestamp == AV_NOPTS_VALUE)
        return INT64_MIN;
    return av_rescale_q(timestamp - _originTimestamp, _container->stream()->time_base, AVRational{1, _format.sampleRate});
}

Status FfmpegAudioDecoder::convertFrame(std::int64_t skipFrames)
{
    if (_frame->sample_rate != _format.sampleRate)
        return Error{QStringLiteral("%1: cannot decode (the sample rate changes within the file)").arg(_path)};
    const std::uint64_t hash = layoutHash(_frame->ch_layout);
    if (!_swr || _swrInputFormat != _frame->format || _swrInputLayoutHash != hash) {
        swr_free(&_swr);
        AVChannelLayout outLayout {};
        if (_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&outLayout, _format.channels);
        else
            av_channel_layout_copy(&outLayout, &_codec->ch_layout);
        AVChannelLayout inLayout {};
        if (_frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, _frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &_frame->ch_layout);
        const AVSampleFormat outFormat = _format.sampleFormat == SampleFormat::Int16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
        int rc = swr_alloc_set_opts2(&_swr, &outLayout, outFormat, _format.sampleRate, &inLayout,
                                     AVSampleFormat(_frame->format), _frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_uninit(&inLayout);
        if (rc >= 0)
            rc = swr_init(_swr);
        if (rc < 0) {
            swr_free(&_swr);
            return decodeError(rc, "cannot convert samples");
        }
        _swrInputFormat = _frame->format;
        _swrInputLayoutHash = hash;
    }

    const int bytesPerFrame = _format.bytesPerFrame();
    const int frames = _frame->nb_samples;
    // Keep what is still pending, append the new frame behind it.
    if (_pendingOffset > 0) {
        _pending.erase(_pending.begin(), _pending.begin() + std::ptrdiff_t(_pendingOffset));
        _pendingOffset = 0;
    }
    const std::size_t start = _pending.size();
    _pending.resize(start + std::size_t(frames) * std::size_t(bytesPerFrame));
    std::uint8_t *out = _pending.data() + start;
    const int converted = swr_convert(_swr, &out, frames, const_cast<const std::uint8_t **>(_frame->extended_data), frames);
    if (converted < 0) {
        _pending.resize(start);
        return decodeError(converted, "cannot convert samples");
    }
    _pending.resize(start + std::size_t(converted) * std::size_t(bytesPerFrame));
    const std::size_t skipBytes = std::min(_pending.size() - start, std::size_t(skipFrames) * std::size_t(bytesPerFrame));
    if (skipBytes > 0)
        _pending.erase(_pending.begin() + std::ptrdiff_t(start), _pending.begin() + std::ptrdiff_t(start + skipBytes));
    return {};
}

Result<std::int64_t> FfmpegAudioDecoder::read(void *out, std::int64_t maxFrames)
{
    const std::size_t bytesPerFrame = std::size_t(_format.bytesPerFrame());
    auto *target = static_cast<std::uint8_t *>(out);
    std::int64_t written = 0;
    maxFrames = std::max<std::int64_t>(0, std::min(maxFrames, _readLimit - _position));
    while (written < maxFrames) {
        const std::size_t available = (_pending.size() - _pendingOffset) / bytesPerFrame;
        if (available > 0) {
            const std::size_t count = std::min<std::size_t>(available, std::size_t(maxFrames - written));
            std::memcpy(target + std::size_t(written) * bytesPerFrame, _pending.data() + _pendingOffset, count * bytesPerFrame);
            _pendingOffset += count * bytesPerFrame;
            written += std::int64_t(count);
            _position += std::int64_t(count);
            if (_pendingOffset == _pending.size()) {
                _pending.clear();
                _pendingOffset = 0;
            }
            continue;
        }
        auto decoded = decodeFrame(OnError::SkipAndNote);
        if (!decoded)
            return decoded.error();
        if (decoded.value() == Decoded::End)
            break;
        if (Status converted = convertFrame(0); !converted)
            return converted.error();
    }
    return written;
}

Status FfmpegAudioDecoder::seekContainer(std::int64_t timestamp)
{
    FfmpegLog::clear();
    const int rc = avformat_seek_file(_container->formatContext(), _container->streamIndex(), INT64_MIN, timestamp, timestamp, 0);
    if (rc < 0)
        return decodeError(rc, "cannot seek");
    avcodec_flush_buffers(_codec);
    _drained = false;
    _pending.clear();
    _pendingOffset = 0;
    return {};
}

Status FfmpegAudioDecoder::rewind()
{
    // Reopening is the one way back to the start that every demuxer gets right, including
    // the encoder delay that only applies to the very first packet.
    const std::vector<IndexEntry> index = seekIndexOf(_container->stream());
    closeStreams();
    if (Status opened = openStreams(); !opened)
        return opened;
    addSeekIndex(_container->formatContext(), _container->stream(), index);
    _position = 0;
    return {};
}

std::optional<std::int64_t> FfmpegAudioDecoder::gaplessMp3Frames() const
{
    const AVStream *stream = _container->stream();
    if (stream->codecpar->codec_id != AV_CODEC_ID_MP3 || stream->start_time == AV_NOPTS_VALUE
        || stream->duration == AV_NOPTS_VALUE || stream->start_time != _originTimestamp)
        return std::nullopt;
    const auto tag = LameTag::read(_path);
    if (!tag)
        return std::nullopt;
    // The MP3 demuxer skips the encoder delay plus the decoder's own 529 samples at the start
    // and drops the padding beyond them at the end. Trust the tag only when the demuxer read
    // the same one: its start and its frame count must agree.
    constexpr std::int64_t decoderDelay = 529;
    const AVRational samples{1, _format.sampleRate};
    const std::int64_t decoded = tag->frames * tag->samplesPerFrame;
    const std::int64_t startSkip = tag->startPadding + decoderDelay;
    if (av_rescale_q(stream->start_time, stream->time_base, samples) != startSkip
        || av_rescale_q(stream->duration, stream->time_base, samples) != decoded)
        return std::nullopt;
    // A file cut short holds fewer frames than its tag says.
    if (tag->bytes && QFileInfo(_path).size() - tag->audioOffset < *tag->bytes)
        return std::nullopt;
    const std::int64_t end = std::min(decoded - tag->endPadding + decoderDelay, decoded);
    if (end <= startSkip)
        return std::nullopt;
    return end - startSkip;
}

Result<std::int64_t> FfmpegAudioDecoder::measureTotalFrames()
{
    // The origin: the timestamp of the first sample that decoding yields.
    auto first = decodeFrame(OnError::SkipAndNote);
    if (!first)
        return first.error();
    if (first.value() == Decoded::End) {
        if (_damage)
            return Error{QStringLiteral("%1: not an audio file (no audio could be decoded: %2)").arg(_path, _damage->reason)};
        // An audio file without samples is valid and empty; one that says it has some but
        // gives none is damaged throughout.
        const AVStream *stream = _container->stream();
        if ((stream->duration != AV_NOPTS_VALUE && stream->duration > 0) || _container->formatContext()->duration > 0)
            return Error{QStringLiteral("%1: not an audio file (none of its audio could be decoded)").arg(_path)};
        if (Status back = rewind(); !back)
            return back.error();
        return std::int64_t(0);
    }
    const std::int64_t firstTimestamp = _frame->best_effort_timestamp != AV_NOPTS_VALUE ? _frame->best_effort_timestamp : _frame->pts;
    _originTimestamp = firstTimestamp == AV_NOPTS_VALUE ? 0 : firstTimestamp;

    if (auto frames = gaplessMp3Frames()) {
        // Keep the first frame: the decoder stays at the start.
        if (Status converted = convertFrame(0); !converted)
            return converted.error();
        _position = 0;
        return *frames;
    }

    // Count by timestamps over the last second when the container knows where its end is;
    // otherwise (or if that seek lands nowhere) count every frame from the start.
    AVStream *stream = _container->stream();
    const AVRational samples{1, _format.sampleRate};
    std::int64_t total = -1;
    std::int64_t estimatedEnd = AV_NOPTS_VALUE;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        estimatedEnd = (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0) + stream->duration;
    else if (_container->formatContext()->duration > 0)
        estimatedEnd = av_rescale_q(_container->formatContext()->duration, AV_TIME_BASE_Q, stream->time_base);
    if (firstTimestamp != AV_NOPTS_VALUE && estimatedEnd != AV_NOPTS_VALUE) {
        const std::int64_t tail = av_rescale_q(std::int64_t(tailSeconds * _format.sampleRate), samples, stream->time_base);
        const std::int64_t seekTo = std::max(_originTimestamp, estimatedEnd - tail);
        if (seekTo > _originTimestamp && seekContainer(seekTo)) {
            std::int64_t end = -1;
            bool firstTail = true;
            bool landedBeforeEnd = false;
            for (;;) {
                auto decoded = decodeFrame(OnError::Skip);
                if (!decoded || decoded.value() == Decoded::End)
                    break;
                const std::int64_t position = framePositionOrUnknown();
                if (position == INT64_MIN) {
                    end = -1;
                    break;
                }
                if (firstTail) {
                    landedBeforeEnd = true;
                    firstTail = false;
                }
                end = std::max(end, position + _frame->nb_samples);
            }
            if (landedBeforeEnd && end > 0)
                total = end;
        }
    }

    if (Status back = rewind(); !back)
        return back.error();
    if (total < 0) {
        total = 0;
        for (;;) {
            _position = total; // where damage found on the way is said to be
            auto decoded = decodeFrame(OnError::SkipAndNote);
            if (!decoded)
                return decoded.error();
            if (decoded.value() == Decoded::End)
                break;
            total += _frame->nb_samples;
        }
        if (Status back = rewind(); !back)
            return back.error();
    }
    return total;
}

Status FfmpegAudioDecoder::decodeUntil(std::int64_t target, bool positionsFromTimestamps)
{
    // _position holds the position of the next decoded frame when timestamps are not used.
    for (;;) {
        auto decoded = decodeFrame(OnError::Skip);
        if (!decoded)
            return decoded.error();
        if (decoded.value() == Decoded::End)
            return {};
        std::int64_t position = positionsFromTimestamps ? framePositionOrUnknown() : _position;
        if (position == INT64_MIN)
            position = _position;
        if (position > target)
            return Error{QStringLiteral("%1: cannot seek (landed after the target)").arg(_path)};
        const std::int64_t end = position + _frame->nb_samples;
        if (end > target) {
            if (Status converted = convertFrame(target - position); !converted)
                return converted;
            _position = target;
            return {};
        }
        _position = end;
    }
}

Status FfmpegAudioDecoder::countForwardTo(std::int64_t frame)
{
    const std::size_t bytesPerFrame = std::size_t(_format.bytesPerFrame());
    const auto pendingFrames = std::int64_t((_pending.size() - _pendingOffset) / bytesPerFrame);
    const std::int64_t skip = std::min(pendingFrames, frame - _position);
    _pendingOffset += std::size_t(skip) * bytesPerFrame;
    _position += skip;
    if (_position == frame)
        return {};
    _pending.clear();
    _pendingOffset = 0;
    return decodeUntil(frame, false);
}

std::shared_ptr<const SeekIndex> FfmpegAudioDecoder::scanSeekIndex(const std::atomic<bool> &cancel) const
{
    // Formats with an index of their own (MP4, FLAC seek tables, ...) or sample-counted
    // seeking gain nothing from a scan.
    if (!_timestampsPerSample || !_container || !(_container->formatContext()->iformat->flags & AVFMT_GENERIC_INDEX))
        return nullptr;
    auto container = AudioContainer::open(_path);
    if (!container)
        return nullptr;
    AVFormatContext *format = (*container)->formatContext();
    // Only the audio track's packets are wanted; the others are skipped by the demuxer.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != (*container)->streamIndex())
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return nullptr;
    auto index = std::make_shared<SeekIndex>();
    if (auto walked = walkedSeekPoints(**container, packet, cancel)) {
        av_packet_free(&packet);
        index->entries = std::move(*walked);
        return index;
    }
    while (!cancel.load(std::memory_order_relaxed) && av_read_frame(format, packet) >= 0)
        av_packet_unref(packet);
    av_packet_free(&packet);
    if (cancel.load(std::memory_order_relaxed))
        return nullptr;
    index->entries = seekIndexOf((*container)->stream());
    return index;
}

void FfmpegAudioDecoder::adoptSeekIndex(const SeekIndex &index)
{
    if (_container)
        addSeekIndex(_container->formatContext(), _container->stream(), index.entries);
}

Status FfmpegAudioDecoder::seekToFrame(std::int64_t frame)
{
    frame = std::clamp<std::int64_t>(frame, 0, _totalFrames);
    if (!_timestampsPerSample) {
        // Timestamps cannot say which sample a packet starts with: count from here or from the start.
        if (frame < _position) {
            if (Status back = rewind(); !back)
                return back;
        }
        return countForwardTo(frame);
    }
    AVStream *stream = _container->stream();
    const AVRational samples{1, _format.sampleRate};
    for (std::int64_t preroll = seekPrerollFrames; frame - preroll > 0 && preroll <= 64 * seekPrerollFrames; preroll *= 4) {
        const std::int64_t timestamp = _originTimestamp + av_rescale_q(frame - preroll, samples, stream->time_base);
        if (!seekContainer(timestamp))
            break;
        auto decoded = decodeFrame(OnError::Skip);
        if (!decoded || decoded.value() == Decoded::End)
            break;
        const std::int64_t position = framePositionOrUnknown();
        if (position == INT64_MIN || position > frame - seekPrerollFrames || position < 0)
            continue; // landed too late (or cannot tell): try from further back
        const std::int64_t end = position + _frame->nb_samples;
        if (end > frame) {
            if (Status converted = convertFrame(frame - position); !converted)
                return converted;
            _position = frame;
            return {};
        }
        _position = end;
        if (Status reached = decodeUntil(frame, true); reached)
            return {};
    }
    // From the very start, counting frames.
    if (Status back = rewind(); !back)
        return back;
    return decodeUntil(frame, false);
}

} // namespace listra::media
