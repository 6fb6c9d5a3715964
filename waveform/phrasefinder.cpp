/*
 * Decodes a file to float samples, condenses them into a level envelope and has a PauseRule cut
 * that into phrases. envelope() tries segments in parallel if the mode asks for it and otherwise,
 * or when that yields nothing, makes a single pass with the decoder it opened. Both ways measure
 * through envelopeOfStretch(), and errors travel up as Result values to the caller of find().
 */
#include "waveform/phrasefinder.h"

#include "media/audiodecoder.h"
#include "waveform/levelenvelope.h"

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// The frame count travels with the levels because they cannot tell it: 1000 frames in windows of
// 441 give three values, the last from 118 frames.
struct Stretch {
    std::vector<float> decibels;
    std::int64_t frames = 0;
};

Result<Stretch> envelopeOfStretch(media::AudioDecoder &decoder, std::int64_t windowFrames, std::int64_t startFrame,
                                  std::int64_t endFrame, const std::atomic<bool> *cancel)
{
    LevelEnvelope envelope(windowFrames, decoder.format().channels);
    auto frames = readStretch(
        decoder, startFrame, endFrame,
        [&](const void *data, std::int64_t count) { envelope.append(static_cast<const float *>(data), count); }, cancel);
    // A failed or cancelled reading leaves before finish(), so no partial envelope is handed on.
    if (!frames)
        return frames.error();
    // Segments in the middle end on a window boundary; only the last may leave a short window.
    envelope.finish();
    return Stretch{envelope.takeDecibels(), frames.value()};
}

} // namespace

Result<PhraseFinder::Envelope> PhraseFinder::envelope(const QString &audioPath, ReadingMode mode,
                                                      const std::atomic<bool> *cancel)
{
    auto opened = media::AudioDecoder::open(audioPath, media::SampleFormat::Float32);
    if (!opened)
        return opened.error();
    media::AudioDecoder &decoder = *opened.value();
    const media::AudioFormat format = decoder.format();
    if (format.sampleRate <= 0)
        return Error{QStringLiteral("The file gives no sample rate.")};
    // A whole number of frames: at 44100 Hz a window has 441, at 11025 Hz 110.25 is rounded to
    // 110.
    const std::int64_t windowFrames =
        std::max<std::int64_t>(1, std::llround(LevelEnvelope::windowSeconds * format.sampleRate));

    Envelope result;
    // The true window length after rounding, not the nominal 10 ms. At 11025 Hz it is about 9.977
    // ms, and counting 10 ms instead would put phrases some eight seconds late after an hour.
    result.windowSeconds = double(windowFrames) / format.sampleRate;
    std::int64_t frames = 0;
    bool done = false;
    if (mode == ReadingMode::Parallel) {
        // The window length is the alignment, so that joined segments have the same windows as one
        // pass.
        const std::vector<std::int64_t> starts = SegmentedReading::plan(decoder, windowFrames);
        // Sized before the reading starts: each segment writes only the slot of its own index, so
        // the threads need no lock and may end in any order.
        std::vector<Stretch> segments(starts.size());
        const std::optional<Status> read = SegmentedReading::read(
            decoder, starts,
            [&](media::AudioDecoder &segmentDecoder, std::size_t index, std::int64_t startFrame,
                std::int64_t endFrame) -> Result<std::int64_t> {
                auto stretch = envelopeOfStretch(segmentDecoder, windowFrames, startFrame, endFrame, cancel);
                if (!stretch)
                    return stretch.error();
                segments[index] = std::move(stretch).value();
                return segments[index].frames;
            });
        // There are three outcomes: a failure ends here, a success is joined below, and an empty
        // optional leaves done false for the single pass.
        if (read && !*read)
            return read->error();
        if (read) {
            for (const Stretch &segment : segments) {
                result.decibels.insert(result.decibels.end(), segment.decibels.begin(), segment.decibels.end());
                frames += segment.frames;
            }
            done = true;
        }
    }
    if (!done) {
        // A parallel attempt may have moved the decoder.
        if (decoder.position() != 0) {
            if (Status sought = decoder.seekToFrame(0); !sought)
                return sought.error();
        }
        // An end of -1 means up to the end of the track.
        auto stretch = envelopeOfStretch(decoder, windowFrames, 0, -1, cancel);
        if (!stretch)
            return stretch.error();
        result.decibels = std::move(stretch->decibels);
        frames = stretch->frames;
    }
    // Taken from the frames counted while reading, so the last phrase ends where the decoded audio
    // does.
    result.totalSeconds = double(frames) / format.sampleRate;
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
