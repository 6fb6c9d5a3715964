#include "playback/pcmreader.h"

#include "media/audiodecoder.h"

#include "playback/sdlaudio.h"

#include <algorithm>
#include <cmath>

namespace listra {

namespace {
constexpr std::int64_t decodeChunkFrames = 4096;
constexpr int outputFrameBytes = PcmReader::channels * static_cast<int>(sizeof(float));
}

Result<std::unique_ptr<PcmReader>> PcmReader::open(const QString &localPath)
{
    auto decoder = media::AudioDecoder::open(localPath, media::SampleFormat::Float32);
    if (!decoder)
        return decoder.error();
    const media::AudioFormat format = (*decoder)->format();
    if (format.sampleRate <= 0 || format.channels <= 0)
        return Error{QStringLiteral("The file “%1” has no playable audio.").arg(localPath)};
    std::unique_ptr<PcmReader> reader(new PcmReader(std::move(decoder).value()));
    if (reader->_sourceRate != sampleRate || reader->_sourceChannels != channels) {
        if (!sdlAudio())
            return Error{QStringLiteral("The audio of “%1” cannot be converted: %2")
                             .arg(localPath, QString::fromUtf8(sdlAudioError()))};
        reader->_converter = sdlAudio()->NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(reader->_sourceChannels),
                                                reader->_sourceRate, AUDIO_F32SYS, channels, sampleRate);
        if (!reader->_converter)
            return Error{QStringLiteral("The audio of “%1” cannot be converted: %2")
                             .arg(localPath, QString::fromUtf8(sdlAudio()->GetError()))};
    }
    return reader;
}

PcmReader::PcmReader(std::unique_ptr<media::AudioDecoder> decoder) : _decoder(std::move(decoder))
{
    const media::AudioFormat format = _decoder->format();
    _sourceRate = format.sampleRate;
    _sourceChannels = format.channels;
    _durationSeconds = _decoder->durationSeconds();
}

PcmReader::~PcmReader()
{
    if (_converter)
        sdlAudio()->FreeAudioStream(_converter);
}

std::int64_t PcmReader::totalFrames() const
{
    return static_cast<std::int64_t>(std::llround(_durationSeconds * sampleRate));
}

Result<std::int64_t> PcmReader::read(float *out, std::int64_t maxFrames)
{
    if (maxFrames <= 0)
        return std::int64_t{0};
    if (!_converter)
        return _decoder->read(out, maxFrames);

    const int wantBytes = static_cast<int>(maxFrames) * outputFrameBytes;
    for (;;) {
        const int availableBytes = sdlAudio()->AudioStreamAvailable(_converter);
        if (availableBytes >= wantBytes || (_decoderDone && availableBytes > 0) || (_skipFrames > 0 && availableBytes > 0)) {
            if (_skipFrames > 0) {
                // Drop what precedes the seek target, a bounded piece at a time.
                const int dropBytes = static_cast<int>(std::min<std::int64_t>(_skipFrames, availableBytes / outputFrameBytes)) * outputFrameBytes;
                if (dropBytes > 0) {
                    _scratch.resize(static_cast<std::size_t>(dropBytes) / sizeof(float));
                    const int dropped = sdlAudio()->AudioStreamGet(_converter, _scratch.data(), dropBytes);
                    _skipFrames -= std::max(0, dropped) / outputFrameBytes;
                    continue;
                }
            }
            const int gotBytes = sdlAudio()->AudioStreamGet(_converter, out, std::min(wantBytes, availableBytes));
            if (gotBytes < 0)
                return Error{QString::fromUtf8(sdlAudio()->GetError())};
            if (gotBytes > 0)
                return std::int64_t{gotBytes / outputFrameBytes};
        }
        if (_decoderDone)
            return std::int64_t{0};
        _scratch.resize(static_cast<std::size_t>(decodeChunkFrames * _sourceChannels));
        auto got = _decoder->read(_scratch.data(), decodeChunkFrames);
        if (!got)
            return got.error();
        if (*got == 0) {
            _decoderDone = true;
            sdlAudio()->AudioStreamFlush(_converter);
            continue;
        }
        if (sdlAudio()->AudioStreamPut(_converter, _scratch.data(),
                               static_cast<int>(*got) * _sourceChannels * static_cast<int>(sizeof(float))) != 0)
            return Error{QString::fromUtf8(sdlAudio()->GetError())};
    }
}

Status PcmReader::seekToFrame(std::int64_t frame)
{
    frame = std::max<std::int64_t>(0, frame);
    if (!_converter)
        return _decoder->seekToFrame(frame);
    // Land a little early in source frames and drop converter output up to the exact frame, so
    // the resampler has settled by the time the wanted frame comes out.
    const double sourceFrame = static_cast<double>(frame) * _sourceRate / sampleRate;
    const std::int64_t lead = std::min<std::int64_t>(static_cast<std::int64_t>(sourceFrame), 256);
    const std::int64_t start = static_cast<std::int64_t>(sourceFrame) - lead;
    sdlAudio()->AudioStreamClear(_converter);
    _decoderDone = false;
    _skipFrames = static_cast<std::int64_t>(std::llround(static_cast<double>(lead) * sampleRate / _sourceRate));
    return _decoder->seekToFrame(start);
}

std::shared_ptr<const media::SeekIndex> PcmReader::scanSeekIndex(const std::atomic<bool> &cancel) const
{
    return _decoder->scanSeekIndex(cancel);
}

void PcmReader::adoptSeekIndex(const media::SeekIndex &index)
{
    _decoder->adoptSeekIndex(index);
}

} // namespace listra
