#include "playback/pcmreader.h"

#include "media/audioconverter.h"
#include "media/audiodecoder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace listra {

namespace {
constexpr std::int64_t decodeChunkFrames = 4096;
// Source frames decoded before a seek target, so that the resampler's filter has settled when
// the wanted frame comes out.
constexpr std::int64_t settleFrames = 256;
}

Result<std::unique_ptr<PcmReader>> PcmReader::open(const QString &localPath)
{
    auto decoder = media::AudioDecoder::open(localPath, media::SampleFormat::Float32);
    if (!decoder)
        return decoder.error();
    const media::AudioFormat format = (*decoder)->format();
    if (format.sampleRate <= 0 || format.channels <= 0)
        return Error{QStringLiteral("The file “%1” has no playable audio.").arg(localPath)};
    if (format.sampleRate < minimumSourceRate)
        return Error{QStringLiteral("The file “%1” is not playable: its sample rate of %2 Hz is below the %3 Hz it could be converted from.")
                         .arg(localPath)
                         .arg(format.sampleRate)
                         .arg(minimumSourceRate)};
    std::unique_ptr<PcmReader> reader(new PcmReader(std::move(decoder).value()));
    reader->_path = localPath;
    if (reader->_sourceRate != sampleRate || reader->_sourceChannels != channels) {
        auto converter = media::AudioConverter::open(reader->_sourceRate, reader->_sourceChannels, sampleRate, channels);
        if (!converter)
            return Error{QStringLiteral("The audio of “%1” cannot be converted: %2").arg(localPath, converter.errorMessage())};
        reader->_converter = std::move(converter).value();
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

PcmReader::~PcmReader() = default;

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

    for (;;) {
        const std::int64_t available = _converter->available();
        if (_skipFrames > 0 && available > 0) {
            // Drop what precedes the seek target.
            _skipFrames -= _converter->take(nullptr, std::min(_skipFrames, available));
            continue;
        }
        if (available >= maxFrames || (_decoderDone && available > 0))
            return _converter->take(out, maxFrames);
        if (_decoderDone)
            return std::int64_t{0};
        // Just enough source frames for what is asked, so a low source rate never fills the
        // converter with many times that.
        const std::int64_t wanted = std::clamp<std::int64_t>((maxFrames - available) * _sourceRate / sampleRate + 1, 1,
                                                             decodeChunkFrames);
        _scratch.resize(static_cast<std::size_t>(wanted * _sourceChannels));
        auto got = _decoder->read(_scratch.data(), wanted);
        if (!got)
            return got.error();
        if (*got == 0) {
            _decoderDone = true;
            if (Status flushed = _converter->flush(); !flushed)
                return Error{QStringLiteral("%1: %2").arg(_path, flushed.errorMessage())};
            continue;
        }
        if (Status converted = _converter->put(_scratch.data(), *got); !converted)
            return Error{QStringLiteral("%1: %2").arg(_path, converted.errorMessage())};
    }
}

Status PcmReader::seekToFrame(std::int64_t frame)
{
    frame = std::max<std::int64_t>(0, frame);
    if (!_converter)
        return _decoder->seekToFrame(frame);
    // The converter starts again on a frame where the source and the engine rates meet, a little
    // before the target, and its output up to the target is dropped: from such a frame on it
    // gives the same samples as a conversion from the start, so the seek lands exactly.
    const std::int64_t common = std::gcd(_sourceRate, sampleRate);
    const std::int64_t sourceStep = _sourceRate / common;
    const std::int64_t outputStep = sampleRate / common;
    const std::int64_t sourceTarget = frame * _sourceRate / sampleRate;
    const std::int64_t meetings = std::max<std::int64_t>(0, sourceTarget - settleFrames) / sourceStep;
    if (Status cleared = _converter->clear(); !cleared)
        return cleared;
    _decoderDone = false;
    _skipFrames = frame - meetings * outputStep;
    return _decoder->seekToFrame(meetings * sourceStep);
}

std::optional<media::DecodeDamage> PcmReader::damage() const
{
    return _decoder->damage();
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
