/*
 * Decodes an audio file into a level envelope and lets a PauseRule find the phrases in it. find()
 * runs envelope() and passes on its levels, window length and total length; an error at any step
 * ends the work and is returned.
 */
#include "waveform/phrasefinder.h"

#include "media/audiodecoder.h"
#include "waveform/trackreading.h"

#include <algorithm>
#include <cmath>

namespace listra {

std::int64_t PhraseFinder::windowFramesAt(int sampleRate)
{
    // At 22050 Hz, 5 ms is 110.25 frames, which rounds to 110.
    return std::max<std::int64_t>(1, std::llround(LevelEnvelope::windowSeconds * sampleRate));
}

Result<PhraseFinder::Envelope> PhraseFinder::envelope(const QString &audioPath, ReadingMode mode,
                                                      const std::atomic<bool> *cancel)
{
    auto opened = media::AudioDecoder::open(audioPath, media::SampleFormat::Int16);
    if (!opened)
        return opened.error();
    media::AudioDecoder &decoder = *opened.value();
    const media::AudioFormat format = decoder.format();
    if (format.sampleRate <= 0)
        return Error{QStringLiteral("The file gives no sample rate.")};
    TrackReading::Wanted wanted;
    wanted.envelopeWindowFrames = windowFramesAt(format.sampleRate);

    std::optional<Result<TrackReading::Read>> read;
    if (mode == ReadingMode::Parallel)
        read = TrackReading::readInParallel(decoder, wanted, cancel);
    // Empty means no parallel result, so one pass follows. A parallel reading that returned an
    // error is final and is not tried again.
    if (!read) {
        // A parallel attempt may have moved the decoder.
        if (decoder.position() != 0) {
            if (Status sought = decoder.seekToFrame(0); !sought)
                return sought.error();
        }
        read.emplace(TrackReading::readOnce(decoder, 0, -1, wanted, cancel));
    }
    if (!*read)
        return read->error();
    Envelope result;
    result.decibels = std::move(read->value().envelope);
    // The rounded window's true length: 110 frames at 22050 Hz last 4.989 ms, and counting them as
    // 5 ms would shift times by about 8 seconds in an hour.
    result.windowSeconds = double(wanted.envelopeWindowFrames) / format.sampleRate;
    result.totalSeconds = double(read->value().frames) / format.sampleRate;
    return result;
}

Result<PhraseList> PhraseFinder::find(const QString &audioPath, ReadingMode mode, const std::atomic<bool> *cancel,
                                      const PauseRule &rule)
{
    auto found = envelope(audioPath, mode, cancel);
    if (!found)
        return found.error();
    return rule.phrases(found->decibels, found->windowSeconds, found->totalSeconds);
}

} // namespace listra
