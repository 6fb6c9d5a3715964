#include "waveform/samplesextractor.h"

#include "media/trackinfo.h"
#include "media/audiodecoder.h"
#include "waveform/levelreducer.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <numeric>
#include <thread>

namespace listra {

namespace {

std::atomic<float> sharedNoiseFloor{-50.0f};

// Frames asked of the decoder at a time.
constexpr std::int64_t readFrames = 4096;
// Below this much audio per segment, starting another decoder costs more than it saves.
constexpr double minSegmentSeconds = 20.0;
constexpr unsigned maxSegments = 16;

SamplesExtractorError readingError(const QString &message)
{
    return SamplesExtractorError{SamplesExtractorError::Kind::readingError, std::nullopt, message};
}

SamplesExtractorError readFailed(const QString &reason)
{
    return readingError(QStringLiteral(" reading waveform audio data has failed (%1)").arg(reason));
}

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
    float sampleMax = -std::numeric_limits<float>::infinity();
    std::int64_t frames = 0;
    std::optional<media::DecodeDamage> damage;
};

// The earlier of two reports, with the count of both.
std::optional<media::DecodeDamage> joinedDamage(std::optional<media::DecodeDamage> a, const std::optional<media::DecodeDamage> &b)
{
    if (!a || !b)
        return a ? a : b;
    const int count = a->count + b->count;
    if (b->firstSeconds < a->firstSeconds)
        a = b;
    a->count = count;
    return a;
}

// Reduces frames [startFrame, endFrame) of the track (endFrame < 0: to the end), the decoder
// being at startFrame already. The last
// part of a track reduces its leftover samples into one more value; a segment in the middle
// holds whole blocks only.
enum class Portion { Last, Middle };
Result<SegmentResult> reduceFrames(media::AudioDecoder &decoder, std::int64_t startFrame, std::int64_t endFrame,
                                   std::int64_t samplesPerPixel, float noiseFloor, Portion portion)
{
    const int channels = decoder.format().channels;
    LevelReducer reducer(samplesPerPixel, noiseFloor,
                         portion == Portion::Last ? LevelReducer::Remainder::Keep : LevelReducer::Remainder::None);
    std::vector<std::int16_t> buffer(std::size_t(readFrames * channels));
    SegmentResult result;
    for (;;) {
        std::int64_t want = readFrames;
        if (endFrame >= 0)
            want = std::min(want, endFrame - startFrame - result.frames);
        if (want <= 0)
            break;
        auto frames = decoder.read(buffer.data(), want);
        if (!frames)
            return frames.error();
        if (frames.value() == 0)
            break;
        result.frames += frames.value();
        reducer.append(reinterpret_cast<const std::uint8_t *>(buffer.data()), std::size_t(frames.value() * channels) * 2);
    }
    if (portion == Portion::Last)
        reducer.finish();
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
    const std::int64_t totalFrames = first.totalFrames();
    const int channels = first.format().channels;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto bySize = std::uint64_t(double(totalFrames) / (minSegmentSeconds * first.format().sampleRate));
    const auto segments = unsigned(std::min<std::uint64_t>({cores, maxSegments, bySize}));
    if (segments < 2 || !first.seeksQuickly())
        return std::nullopt;

    const std::int64_t blocks = std::int64_t(channels) * totalFrames / samplesPerPixel;
    const std::int64_t step = channels / std::gcd<std::int64_t>(samplesPerPixel, channels);
    std::vector<std::int64_t> startFrames{0};
    for (unsigned j = 1; j < segments; ++j) {
        const std::int64_t block = blocks * j / segments / step * step;
        const std::int64_t frame = block * samplesPerPixel / channels;
        if (frame > startFrames.back())
            startFrames.push_back(frame);
    }
    if (startFrames.size() < 2)
        return std::nullopt;

    // Each other segment opens its own decoder from the first one (which must stay still until
    // they all have), then every segment reduces its part on its own thread.
    std::vector<std::optional<Result<SegmentResult>>> results(startFrames.size());
    std::atomic<bool> reopenFailed{false};
    std::latch reopened(std::ptrdiff_t(startFrames.size() - 1));
    auto run = [&](std::size_t index) {
        std::unique_ptr<media::AudioDecoder> own;
        media::AudioDecoder *decoder = &first;
        if (index > 0) {
            auto opened = first.reopenAt(startFrames[index]);
            reopened.count_down();
            if (!opened) {
                reopenFailed = true;
                return;
            }
            own = std::move(opened).value();
            decoder = own.get();
        } else {
            reopened.wait();
        }
        const bool last = index + 1 == startFrames.size();
        results[index].emplace(reduceFrames(*decoder, startFrames[index], last ? -1 : startFrames[index + 1],
                                            samplesPerPixel, noiseFloor, last ? Portion::Last : Portion::Middle));
    };
    std::vector<std::thread> threads;
    for (std::size_t index = 1; index < startFrames.size(); ++index)
        threads.emplace_back(run, index);
    run(0);
    for (std::thread &thread : threads)
        thread.join();
    if (reopenFailed)
        return std::nullopt; // one pass may still get through

    SegmentResult joined;
    for (std::size_t index = 0; index < results.size(); ++index) {
        Result<SegmentResult> &segment = *results[index];
        if (!segment)
            return Result<SegmentResult>(segment.error());
        const bool last = index + 1 == results.size();
        if (!last && segment->frames != startFrames[index + 1] - startFrames[index])
            return std::nullopt; // the track is shorter than it said: read it in one pass
        joined.levels.insert(joined.levels.end(), segment->levels.begin(), segment->levels.end());
        joined.sampleMax = std::max(joined.sampleMax, segment->sampleMax);
        joined.frames += segment->frames;
        joined.damage = joinedDamage(joined.damage, segment->damage);
    }
    return Result<SegmentResult>(std::move(joined));
}

SamplesExtractor::Outcome readAndReduce(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                        int desiredNumberOfSamples, SamplesExtractor::Mode mode)
{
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
    double totalSamples = double(std::int64_t(channels) * decoder.totalFrames());
    if (closedRange)
        totalSamples = double(channels) * double(format.sampleRate) * timeRange->durationSeconds;
    const auto samplesPerPixel = std::max<std::int64_t>(1, std::int64_t(totalSamples / desiredNumberOfSamples));

    std::optional<Result<SegmentResult>> reduced;
    if (mode == SamplesExtractor::Mode::Parallel && !timeRange)
        reduced = reduceInParallel(decoder, samplesPerPixel, noiseFloor);
    if (!reduced) {
        std::int64_t startFrame = 0;
        std::int64_t endFrame = -1;
        if (timeRange) {
            startFrame = std::clamp<std::int64_t>(std::llround(timeRange->startSeconds * format.sampleRate), 0,
                                                  decoder.totalFrames());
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
    if (const auto &damage = reduced->value().damage)
        levels.damage = damage->description();
    for (float &level : levels.levels)
        level /= noiseFloor;
    return levels;
}

} // namespace

float SamplesExtractor::noiseFloor()
{
    return sharedNoiseFloor.load(std::memory_order_relaxed);
}

void SamplesExtractor::setNoiseFloor(float decibels)
{
    sharedNoiseFloor.store(decibels, std::memory_order_relaxed);
}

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
    if (auto error = checkBeforeReading(audioPath)) {
        if (failure)
            failure(*error, identifier);
        return;
    }
    QThread *worker = QThread::create([=] {
        Outcome outcome = readAndReduce(audioPath, timeRange, desiredNumberOfSamples, mode);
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
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace listra
