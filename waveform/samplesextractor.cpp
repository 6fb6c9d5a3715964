/*
 * Turns an audio file, or a time range of it, into a list of scaled levels for drawing a waveform.
 * Both entry points check the file first and then share readAndReduce(), which picks the block
 * length, reads in parallel or in one pass, and scales the result. extractNow() does this on the
 * calling thread; extractSamples() uses a worker thread and posts the callbacks to the application
 * object's thread. The noise floor is the one setting shared by all extractions.
 */
#include "waveform/samplesextractor.h"

#include "media/trackinfo.h"
#include "media/audiodecoder.h"
#include "waveform/levelreducer.h"
#include "waveform/segmentedreading.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace listra {

namespace {

// Atomic because workers read it while another thread may set it; relaxed order is enough, as no
// other data depends on it.
std::atomic<float> sharedNoiseFloor{-50.0f};

SamplesExtractorError readingError(const QString &message)
{
    return SamplesExtractorError{SamplesExtractorError::Kind::readingError, std::nullopt, message};
}

SamplesExtractorError readFailed(const QString &reason)
{
    return readingError(QStringLiteral(" reading waveform audio data has failed (%1)").arg(reason));
}

// Empty means the file may be read. The order matters: the path is tested before the tracks are
// described, and a missing audio track is reported with the first track's media type if that is
// known.
std::optional<SamplesExtractorError> checkBeforeReading(const QString &audioPath)
{
    if (audioPath.isEmpty())
        return SamplesExtractorError{SamplesExtractorError::Kind::assetNotFound, std::nullopt, {}};
    auto tracks = media::describeTracks(audioPath);
    if (!tracks)
        return SamplesExtractorError{SamplesExtractorError::Kind::platformError, std::nullopt, tracks.errorMessage()};
    if (!tracks.value().hasAudio) {
        const QString type = tracks.value().firstTrackMediaType;
        return SamplesExtractorError{SamplesExtractorError::Kind::audioTrackMediaTypeMissMatch,
                                     type.isEmpty() ? std::nullopt : std::optional<QString>(type), {}};
    }
    return std::nullopt;
}

struct SegmentResult {
    std::vector<float> levels; // dB, unscaled
    // Negative infinity is neutral for std::max, so a segment without blocks does not disturb the
    // joined maximum.
    float sampleMax = -std::numeric_limits<float>::infinity();
    std::int64_t frames = 0;
    std::optional<media::DecodeDamage> damage;
};

// The earlier of two reports, with the count of both.
std::optional<media::DecodeDamage> joinedDamage(std::optional<media::DecodeDamage> a, const std::optional<media::DecodeDamage> &b)
{
    if (!a || !b)
        return a ? a : b;
    // Added up before a may be replaced by b: 2 reports from 9 s and 3 from 4 s become 5 from 4 s.
    const int count = a->count + b->count;
    if (b->firstSeconds < a->firstSeconds)
        a = b;
    a->count = count;
    return a;
}

// Reduces frames [startFrame, endFrame) of the track (endFrame < 0: to the end), the decoder
// being at startFrame already. The last part of a track reduces its leftover samples into one
// more value; a segment in the middle holds whole blocks only.
enum class Portion { Last, Middle };
Result<SegmentResult> reduceFrames(media::AudioDecoder &decoder, std::int64_t startFrame, std::int64_t endFrame,
                                   std::int64_t samplesPerPixel, float noiseFloor, Portion portion)
{
    const int channels = decoder.format().channels;
    // A middle segment ends on a block boundary, so its reducer can sum as it streams and needs no
    // buffer for leftovers.
    LevelReducer reducer(samplesPerPixel, noiseFloor,
                         portion == Portion::Last ? LevelReducer::Remainder::Keep : LevelReducer::Remainder::None);
    auto frames = readStretch(decoder, startFrame, endFrame, [&](const void *data, std::int64_t count) {
        // The reducer takes bytes, two for each sample of each channel: 512 stereo frames are 2048
        // bytes.
        reducer.append(static_cast<const std::uint8_t *>(data), std::size_t(count * channels) * 2);
    });
    if (!frames)
        return frames.error();
    if (portion == Portion::Last)
        reducer.finish();
    SegmentResult result;
    result.frames = frames.value();
    // Asked only after the reading, when the decoder has met whatever damage this part holds.
    result.damage = decoder.damage();
    result.sampleMax = reducer.sampleMax();
    result.levels = reducer.takeLevels();
    return result;
}

// Splits the track at block boundaries that fall on whole frames, so every segment reduces
// exactly the blocks a single pass would, and joins the segments in order. Empty when the
// track is too short to gain anything or a segment came out short.
std::optional<Result<SegmentResult>> reduceInParallel(media::AudioDecoder &first,
                                                      std::int64_t samplesPerPixel, float noiseFloor)
{
    const int channels = std::max(1, first.format().channels);
    // The smallest number of frames that holds whole blocks. With 1000 samples per block and 6
    // channels the divisor is 2, so 500 frames make 3000 samples, or three blocks. A boundary
    // elsewhere would split a block and change its mean.
    const std::int64_t alignFrames = samplesPerPixel / std::gcd<std::int64_t>(samplesPerPixel, channels);
    const std::vector<std::int64_t> startFrames = SegmentedReading::plan(first, alignFrames);
    std::vector<SegmentResult> segments(startFrames.size());
    const std::optional<Status> read = SegmentedReading::read(
        first, startFrames,
        [&](media::AudioDecoder &decoder, std::size_t index, std::int64_t startFrame,
            std::int64_t endFrame) -> Result<std::int64_t> {
            // Only the segment with an open end may reduce leftovers; a short value from a middle
            // one would shift all that follow it.
            auto reduced = reduceFrames(decoder, startFrame, endFrame, samplesPerPixel, noiseFloor,
                                        endFrame < 0 ? Portion::Last : Portion::Middle);
            if (!reduced)
                return reduced.error();
            segments[index] = std::move(reduced).value();
            return segments[index].frames;
        });
    if (!read)
        return std::nullopt;
    // A real error is handed on as a filled optional, so the caller reports it and does not start
    // a second pass.
    if (!*read)
        return Result<SegmentResult>(read->error());
    SegmentResult joined;
    // Goes by index and not by the order in which segments ended, which keeps the levels in time
    // order.
    for (SegmentResult &segment : segments) {
        joined.levels.insert(joined.levels.end(), segment.levels.begin(), segment.levels.end());
        joined.sampleMax = std::max(joined.sampleMax, segment.sampleMax);
        joined.frames += segment.frames;
        joined.damage = joinedDamage(joined.damage, segment.damage);
    }
    return Result<SegmentResult>(std::move(joined));
}

SamplesExtractor::Outcome readAndReduce(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                        int desiredNumberOfSamples, SamplesExtractor::Mode mode)
{
    // Read once, so that clipping and the final scaling use the same floor even if the setting
    // changes meanwhile.
    const float noiseFloor = SamplesExtractor::noiseFloor();
    auto opened = media::AudioDecoder::open(audioPath, media::SampleFormat::Int16);
    if (!opened) {
        const QString reason = opened.errorMessage();
        return readingError(QStringLiteral("could not load asset: ") + (reason.isEmpty() ? QStringLiteral("Unknown error") : reason));
    }
    media::AudioDecoder &decoder = *opened.value();
    const media::AudioFormat format = decoder.format();
    if (format.sampleRate <= 0 || desiredNumberOfSamples <= 0)
        return SamplesExtractor::Silent{};
    const int channels = std::max(1, format.channels);

    // The block length comes from the whole track's length unless a closed range was given.
    const bool closedRange = timeRange && std::isfinite(timeRange->durationSeconds);
    // Counts samples of all channels, as the reducer does: 10 s of stereo at 44100 Hz are 882000,
    // and 1000 wanted values give blocks of 882.
    double totalSamples = double(std::int64_t(channels) * decoder.totalFrames());
    if (closedRange)
        totalSamples = double(channels) * double(format.sampleRate) * timeRange->durationSeconds;
    // Cut down to a whole number, so more values than wanted can come out: 1000 samples for 300
    // values give blocks of 3, hence 333 full blocks and one leftover, 334 in all. A track with
    // fewer samples than wanted values gives one value per sample.
    const auto samplesPerPixel = std::max<std::int64_t>(1, std::int64_t(totalSamples / desiredNumberOfSamples));

    std::optional<Result<SegmentResult>> reduced;
    // A time range, even an open one, is read in a single pass.
    if (mode == SamplesExtractor::Mode::Parallel && !timeRange)
        reduced = reduceInParallel(decoder, samplesPerPixel, noiseFloor);
    if (!reduced) {
        std::int64_t startFrame = 0;
        std::int64_t endFrame = -1;
        if (timeRange) {
            // Held within the track: a negative start becomes 0 and one past the end becomes the
            // end.
            startFrame = std::clamp<std::int64_t>(std::llround(timeRange->startSeconds * format.sampleRate), 0,
                                                  decoder.totalFrames());
            // A negative duration counts as zero; without that, the end could fall below 0 and be
            // taken as the end of the track.
            if (closedRange)
                endFrame = startFrame + std::max<std::int64_t>(0, std::llround(timeRange->durationSeconds * format.sampleRate));
        }
        // The parallel attempt may have moved the decoder.
        Status sought = decoder.position() != startFrame ? decoder.seekToFrame(startFrame) : Status();
        if (sought)
            reduced.emplace(reduceFrames(decoder, startFrame, endFrame, samplesPerPixel, noiseFloor, Portion::Last));
        else
            reduced.emplace(Error{sought.errorMessage()});
    }
    if (!*reduced)
        return readFailed(reduced->errorMessage());

    SamplesExtractor::Levels levels;
    levels.sampleMax = reduced->value().sampleMax;
    levels.levels = std::move(reduced->value().levels);
    // Damage does not make the extraction fail; the levels are returned with a description of it.
    if (const auto &damage = reduced->value().damage)
        levels.damage = damage->description();
    // Levels lie between the floor and 0 dB, so dividing turns them into 0 ... 1 with 1 as the
    // quietest: at a floor of -50, -25 dB becomes 0.5. sampleMax stays in dB.
    for (float &level : levels.levels)
        level /= noiseFloor;
    return levels;
}

} // namespace

float SamplesExtractor::noiseFloor()
{
    return sharedNoiseFloor.load(std::memory_order_relaxed);
}

// The value must be below zero, as levels are clipped to the range from it up to 0 and then
// divided by it. An extraction already reading keeps the floor it began with.
void SamplesExtractor::setNoiseFloor(float decibels)
{
    sharedNoiseFloor.store(decibels, std::memory_order_relaxed);
}

// Blocks until the whole range is decoded, and returns errors, silence and levels alike as the
// outcome.
SamplesExtractor::Outcome SamplesExtractor::extractNow(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                                       int desiredNumberOfSamples, Mode mode)
{
    if (auto error = checkBeforeReading(audioPath))
        return *error;
    return readAndReduce(audioPath, timeRange, desiredNumberOfSamples, mode);
}

void SamplesExtractor::extractSamples(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                      int desiredNumberOfSamples, SuccessCallback success, FailureCallback failure,
                                      std::optional<QString> identifier, Mode mode)
{
    // Checked on the calling thread, so this failure arrives before extractSamples() returns,
    // unlike those from the worker.
    if (auto error = checkBeforeReading(audioPath)) {
        if (failure)
            failure(*error, identifier);
        return;
    }
    // Captures by value, because the arguments are gone by the time the worker reads them.
    QThread *worker = QThread::create([=] {
        Outcome outcome = readAndReduce(audioPath, timeRange, desiredNumberOfSamples, mode);
        // For a file without a sample rate, or when no values are wanted, neither callback is
        // called.
        if (std::holds_alternative<Silent>(outcome))
            return;
        auto deliver = [outcome = std::move(outcome), success, failure, identifier] {
            if (const auto *levels = std::get_if<Levels>(&outcome)) {
                if (success)
                    success(levels->levels, identifier, levels->sampleMax);
            } else if (failure) {
                failure(std::get<SamplesExtractorError>(outcome), identifier);
            }
        };
        // Queued, so the callbacks run in the application object's thread once its event loop gets
        // to them. Without an application object the outcome is dropped.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
    });
    // Nothing here keeps the thread or waits for it, so it has to delete itself when it ends.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace listra
