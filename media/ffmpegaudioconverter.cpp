/*
 * Resamples and remixes interleaved float audio through one libswresample context, queueing the
 * result until the caller collects it. Input enters through put, is cut into pieces and goes
 * through convert, which appends the output to _pending; take copies from there and moves
 * _pendingOffset on. The resampler holds back some audio between calls, so flush has to follow the
 * last put to bring out the end. Starting over with clear drops the queue and builds a new
 * context.
 */
#include "media/ffmpegaudioconverter.h"

#include "media/ffmpeglog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace listra::media {

namespace {
// libswresample counts frames in int; pieces of this size keep every count far from its limit.
constexpr std::int64_t largestPieceFrames = 65536;
}

Result<std::unique_ptr<FfmpegAudioConverter>> FfmpegAudioConverter::create(int inputRate, int inputChannels,
                                                                           int outputRate, int outputChannels)
{
    // A zero output channel count must not get past here, since available divides by it.
    if (inputRate <= 0 || inputChannels <= 0 || outputRate <= 0 || outputChannels <= 0)
        return Error{QStringLiteral("audio of %1 Hz in %2 channels cannot be converted").arg(inputRate).arg(inputChannels)};
    FfmpegLog::install();
    std::unique_ptr<FfmpegAudioConverter> converter(
        new FfmpegAudioConverter(inputRate, inputChannels, outputRate, outputChannels));
    if (Status opened = converter->openContext(); !opened)
        return opened.error();
    return converter;
}

FfmpegAudioConverter::FfmpegAudioConverter(int inputRate, int inputChannels, int outputRate, int outputChannels)
    : _inputRate(inputRate), _inputChannels(inputChannels), _outputRate(outputRate), _outputChannels(outputChannels)
{
}

FfmpegAudioConverter::~FfmpegAudioConverter()
{
    swr_free(&_swr);
}

Status FfmpegAudioConverter::openContext()
{
    swr_free(&_swr);
    AVChannelLayout inputLayout{};
    AVChannelLayout outputLayout{};
    av_channel_layout_default(&inputLayout, _inputChannels);
    av_channel_layout_default(&outputLayout, _outputChannels);
    FfmpegLog::clear();
    int rc = swr_alloc_set_opts2(&_swr, &outputLayout, AV_SAMPLE_FMT_FLT, _outputRate, &inputLayout,
                                 AV_SAMPLE_FMT_FLT, _inputRate, 0, nullptr);
    // The context holds its own copies of both layouts by now, so these are released on success
    // and failure alike.
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (rc >= 0 && _inputChannels == 1) {
        // The library's own mix would take a mono recording 3 dB down on each side.
        const std::vector<double> fullLevel(std::size_t(_outputChannels), 1.0);
        // One weight per output channel for the single input: mono to stereo gives {1.0, 1.0}, so
        // both sides play at full level. The matrix has to be set before swr_init, which builds
        // the mix from it.
        rc = swr_set_matrix(_swr, fullLevel.data(), 1);
    } else if (rc >= 0 && _inputChannels > _outputChannels) {
        // Float output is not scaled by default; a downmix would then clip on loud passages.
        rc = av_opt_set_double(_swr, "rematrix_maxval", 1.0, 0);
    }
    if (rc >= 0)
        rc = swr_init(_swr);
    if (rc < 0) {
        swr_free(&_swr);
        return Error{QStringLiteral("audio of %1 Hz in %2 channels cannot be converted (%3)")
                         .arg(_inputRate)
                         .arg(_inputChannels)
                         .arg(FfmpegLog::reason(rc))};
    }
    return {};
}

Status FfmpegAudioConverter::convert(const float *frames, int count)
{
    FfmpegLog::clear();
    // An upper bound that also counts what the resampler still holds, so the output fits and
    // nothing has to stay behind for lack of space.
    const int room = swr_get_out_samples(_swr, count);
    if (room < 0)
        return Error{QStringLiteral("the audio cannot be converted (%1)").arg(FfmpegLog::reason(room))};
    // Samples already taken are dropped here, before appending, so the buffer does not grow with
    // the length of the stream.
    if (_pendingOffset > 0) {
        _pending.erase(_pending.begin(), _pending.begin() + std::ptrdiff_t(_pendingOffset));
        _pendingOffset = 0;
    }
    const std::size_t start = _pending.size();
    _pending.resize(start + std::size_t(room) * std::size_t(_outputChannels));
    auto *out = reinterpret_cast<std::uint8_t *>(_pending.data() + start);
    const auto *in = reinterpret_cast<const std::uint8_t *>(frames);
    const int converted = swr_convert(_swr, &out, room, frames ? &in : nullptr, count);
    if (converted < 0) {
        _pending.resize(start);
        return Error{QStringLiteral("the audio cannot be converted (%1)").arg(FfmpegLog::reason(converted))};
    }
    // Cut back from the upper bound to what was really written; otherwise take would hand out the
    // zeros behind it.
    _pending.resize(start + std::size_t(converted) * std::size_t(_outputChannels));
    return {};
}

Status FfmpegAudioConverter::put(const float *frames, std::int64_t count)
{
    while (count > 0) {
        // 150000 frames go in as 65536, 65536 and 18928. If a piece fails, output of the earlier
        // ones stays queued.
        const auto piece = static_cast<int>(std::min(count, largestPieceFrames));
        if (Status converted = convert(frames, piece); !converted)
            return converted;
        // The pointer counts floats, not frames, hence the step by input channels.
        frames += std::ptrdiff_t(piece) * _inputChannels;
        count -= piece;
    }
    return {};
}

Status FfmpegAudioConverter::flush()
{
    // Without input the library hands out what its filter still holds, as much as there is
    // room for; it is asked again until nothing more comes.
    for (;;) {
        const std::int64_t before = available();
        if (Status converted = convert(nullptr, 0); !converted)
            return converted;
        if (available() == before)
            return {};
    }
}

std::int64_t FfmpegAudioConverter::available() const
{
    // Whole frames: 10 stereo samples with an offset of 4 leave 3 frames.
    return std::int64_t((_pending.size() - _pendingOffset) / std::size_t(_outputChannels));
}

std::int64_t FfmpegAudioConverter::take(float *out, std::int64_t maxFrames)
{
    // A negative request counts as zero, and a large one is cut to what is queued.
    const std::int64_t frames = std::clamp<std::int64_t>(maxFrames, 0, available());
    const std::size_t samples = std::size_t(frames) * std::size_t(_outputChannels);
    // With a null out the frames are skipped: they still count as taken.
    if (out && samples > 0)
        std::memcpy(out, _pending.data() + _pendingOffset, samples * sizeof(float));
    _pendingOffset += samples;
    if (_pendingOffset == _pending.size()) {
        _pending.clear();
        _pendingOffset = 0;
    }
    return frames;
}

Status FfmpegAudioConverter::clear()
{
    _pending.clear();
    _pendingOffset = 0;
    // A new context also forgets the filter's history, so old audio cannot bleed into what
    // follows.
    return openContext();
}

} // namespace listra::media
