/*
 * Reduces an audio file to a row of levels scaled by the noise floor and, on request, fills the
 * envelope used to find phrases from the same decode. extractNow() and extractSamples() both run
 * checkBeforeReading() and then readAndReduce(); the first does so on the calling thread, the
 * second moves the reading to a worker and posts the outcome to the application object. The noise
 * floor is the one value shared between extractions.
 */
#include "waveform/samplesextractor.h"

#include "media/trackinfo.h"
#include "media/audiodecoder.h"
#include "waveform/phrasefinder.h"
#include "waveform/trackreading.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace listra {

namespace {

// Atomic because workers read it while another thread may be setting it.
std::atomic<float> sharedNoiseFloor{-50.0f};

SamplesExtractorError readingError(const QString &message)
{
    return SamplesExtractorError{SamplesExtractorError::Kind::readingError, std::nullopt, message};
}

SamplesExtractorError readFailed(const QString &reason)
{
    return readingError(QStringLiteral(" reading waveform audio data has failed (%1)").arg(reason));
}

// Returns nothing when reading can go ahead. extractSamples() relies on this to report such errors
// before it starts a thread.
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

SamplesExtractor::Outcome readAndReduce(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                        int desiredNumberOfSamples, SamplesExtractor::Mode mode,
                                        SamplesExtractor::Envelope *envelope)
{
    // Read once, so that clipping and the final division use the same floor even if
    // setNoiseFloor() is called meanwhile.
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
    TrackReading::Wanted wanted;
    // Samples count every channel: 10 seconds of stereo at 44100 Hz are 882000 samples, so 1000
    // columns give blocks of 882. The fraction is dropped, so 2500 samples for 1000 columns make
    // 1250 blocks of 2. A track with fewer samples than columns gets blocks of one sample.
    wanted.samplesPerPixel = std::max<std::int64_t>(1, std::int64_t(totalSamples / desiredNumberOfSamples));
    wanted.noiseFloor = noiseFloor;
    // The envelope is of the whole track only.
    if (envelope && !timeRange)
        wanted.envelopeWindowFrames = PhraseFinder::windowFramesAt(format.sampleRate);

    std::optional<Result<TrackReading::Read>> reduced;
    // A time range is always read in one pass, whatever the mode.
    if (mode == SamplesExtractor::Mode::Parallel && !timeRange)
        reduced = TrackReading::readInParallel(decoder, wanted);
    if (!reduced) {
        std::int64_t startFrame = 0;
        std::int64_t endFrame = -1;
        if (timeRange) {
            // A start outside the track is moved to its nearest end; 1.5 seconds at 44100 Hz is
            // frame 66150.
            startFrame = std::clamp<std::int64_t>(std::llround(timeRange->startSeconds * format.sampleRate), 0,
                                                  decoder.totalFrames());
            // A negative duration counts as zero, so the end never falls before the start. Without
            // a closed range endFrame stays -1 and reading goes on to the end.
            if (closedRange)
                endFrame = startFrame + std::max<std::int64_t>(0, std::llround(timeRange->durationSeconds * format.sampleRate));
        }
        // The parallel attempt may have moved the decoder.
        Status sought = decoder.position() != startFrame ? decoder.seekToFrame(startFrame) : Status();
        // A failed seek is stored as the reading's result, so it leaves through the same error
        // return as a failed decode.
        if (sought)
            reduced.emplace(TrackReading::readOnce(decoder, startFrame, endFrame, wanted));
        else
            reduced.emplace(Error{sought.errorMessage()});
    }
    if (!*reduced)
        return readFailed(reduced->errorMessage());

    TrackReading::Read &read = reduced->value();
    SamplesExtractor::Levels levels;
    levels.sampleMax = read.sampleMax;
    levels.levels = std::move(read.levels);
    // Skipped damage does not make the extraction fail; its description travels with the levels.
    if (const auto &damage = read.damage)
        levels.damage = damage->description();
    // Both values are in decibels: with a floor of -50, a level of -25 becomes 0.5 and the floor
    // itself becomes 1. sampleMax is left in decibels.
    for (float &level : levels.levels)
        level /= noiseFloor;
    // The window length is set above only for a reading without a time range; with a range the
    // caller's envelope is left as it was.
    if (envelope && wanted.envelopeWindowFrames > 0) {
        envelope->decibels = std::move(read.envelope);
        envelope->windowSeconds = double(wanted.envelopeWindowFrames) / format.sampleRate;
        envelope->totalSeconds = double(read.frames) / format.sampleRate;
    }
    return levels;
}

} // namespace

float SamplesExtractor::noiseFloor()
{
    // Relaxed order is enough, since no other data is published along with this value.
    return sharedNoiseFloor.load(std::memory_order_relaxed);
}

void SamplesExtractor::setNoiseFloor(float decibels)
{
    sharedNoiseFloor.store(decibels, std::memory_order_relaxed);
}

SamplesExtractor::Outcome SamplesExtractor::extractNow(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                                       int desiredNumberOfSamples, Mode mode, Envelope *envelope)
{
    if (auto error = checkBeforeReading(audioPath))
        return *error;
    return readAndReduce(audioPath, timeRange, desiredNumberOfSamples, mode, envelope);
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
    // Captures copies, because the worker outlives this call and its arguments.
    QThread *worker = QThread::create([=] {
        Outcome outcome = readAndReduce(audioPath, timeRange, desiredNumberOfSamples, mode, nullptr);
        // Nothing to draw, so neither callback is called.
        if (std::holds_alternative<Silent>(outcome))
            return;
        auto deliver = [outcome = std::move(outcome), success, failure, identifier] {
            // Only the levels and their maximum reach the callback; a damage description is
            // available through extractNow().
            if (const auto *levels = std::get_if<Levels>(&outcome)) {
                if (success)
                    success(levels->levels, identifier, levels->sampleMax);
            } else if (failure) {
                failure(std::get<SamplesExtractorError>(outcome), identifier);
            }
        };
        // Queued to the application object, so the callbacks run on its thread. If there is no
        // application object, the outcome is dropped.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
    });
    // Nothing else keeps the thread object, so it arranges its own deletion once it has finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace listra
