/*
 * Decodes a stretch of a track once and feeds the same PCM buffers to a level reducer, an
 * envelope, or both. One pass over a given range treats its end as the end of the track and turns
 * the envelope into decibels at once. The parallel path runs the same stretch reader once per
 * segment, each thread filling its own slot, and then joins the slots in track order. Envelopes
 * stay unconverted until that join, because a window may begin in one segment and end in the next.
 */
#include "waveform/trackreading.h"

#include "waveform/levelenvelope.h"
#include "waveform/levelreducer.h"
#include "waveform/segmentedreading.h"

#include <algorithm>
#include <numeric>

namespace listra {

namespace {

// The earlier of two reports, with the count of both.
std::optional<media::DecodeDamage> joinedDamage(std::optional<media::DecodeDamage> a, const std::optional<media::DecodeDamage> &b)
{
    // With one report missing the other stands unchanged; with both missing the result is empty.
    if (!a || !b)
        return a ? a : b;
    // Summed before a may be overwritten by b, which would lose a's count: 2 from second 50 and 3
    // from second 10 give 5 from second 10.
    const int count = a->count + b->count;
    if (b->firstSeconds < a->firstSeconds)
        a = b;
    a->count = count;
    return a;
}

// The envelope is held here in its joinable form; read.envelope stays empty until the caller
// converts it.
struct Stretch {
    TrackReading::Read read;
    std::optional<LevelEnvelope> envelope;
};

// The last stretch of a track reduces its leftover samples into one more value and closes its
// last window; a stretch in the middle holds whole blocks only and leaves its last window open
// for the next one.
Result<Stretch> readStretchOf(media::AudioDecoder &decoder, std::int64_t startFrame, std::int64_t endFrame,
                              const TrackReading::Wanted &wanted, bool last, const std::atomic<bool> *cancel)
{
    const int channels = std::max(1, decoder.format().channels);
    std::optional<LevelReducer> reducer;
    if (wanted.samplesPerPixel > 0)
        reducer.emplace(wanted.samplesPerPixel, wanted.noiseFloor,
                        last ? LevelReducer::Remainder::Keep : LevelReducer::Remainder::None);
    Stretch stretch;
    if (wanted.envelopeWindowFrames > 0)
        stretch.envelope.emplace(wanted.envelopeWindowFrames, channels, startFrame);
    auto frames = readStretch(
        decoder, startFrame, endFrame,
        [&](const void *data, std::int64_t count) {
            // The reducer takes bytes: 4096 stereo frames are 8192 samples of 2 bytes, so 16384.
            // The envelope below takes frames.
            if (reducer)
                reducer->append(static_cast<const std::uint8_t *>(data), std::size_t(count * channels) * 2);
            if (stretch.envelope)
                stretch.envelope->append(static_cast<const std::int16_t *>(data), count);
        },
        cancel);
    if (!frames)
        return frames.error();
    // Must come before the levels are taken below, or the value made from the leftover samples
    // would be missing.
    if (last) {
        if (reducer)
            reducer->finish();
        if (stretch.envelope)
            stretch.envelope->finish();
    }
    stretch.read.frames = frames.value();
    stretch.read.damage = decoder.damage();
    if (reducer) {
        stretch.read.sampleMax = reducer->sampleMax();
        stretch.read.levels = reducer->takeLevels();
    }
    return stretch;
}

} // namespace

Result<TrackReading::Read> TrackReading::readOnce(media::AudioDecoder &decoder, std::int64_t startFrame,
                                                  std::int64_t endFrame, const Wanted &wanted,
                                                  const std::atomic<bool> *cancel)
{
    // Passing true closes the last block and window even when endFrame lies before the end of the
    // track.
    auto stretch = readStretchOf(decoder, startFrame, endFrame, wanted, true, cancel);
    if (!stretch)
        return stretch.error();
    if (stretch->envelope)
        stretch->read.envelope = stretch->envelope->takeDecibels();
    return std::move(stretch->read);
}

std::optional<Result<TrackReading::Read>> TrackReading::readInParallel(media::AudioDecoder &first, const Wanted &wanted,
                                                                       const std::atomic<bool> *cancel)
{
    const int channels = std::max(1, first.format().channels);
    // No block of levels may straddle two segments; envelope windows may, their sums are joined.
    const std::int64_t alignFrames = wanted.samplesPerPixel > 0
        ? wanted.samplesPerPixel / std::gcd<std::int64_t>(wanted.samplesPerPixel, channels)
        : 1;
    // With 5 samples per pixel in stereo the starts are multiples of 5 frames (10 samples, two
    // blocks); with 6, multiples of 3 frames (one block).
    const std::vector<std::int64_t> startFrames = SegmentedReading::plan(first, alignFrames);
    // Sized before the threads start and never resized while they run, so each can write its own
    // element without a lock.
    std::vector<Stretch> segments(startFrames.size());
    const std::optional<Status> read = SegmentedReading::read(
        first, startFrames,
        [&](media::AudioDecoder &decoder, std::size_t index, std::int64_t startFrame,
            std::int64_t endFrame) -> Result<std::int64_t> {
            auto stretch = readStretchOf(decoder, startFrame, endFrame, wanted, endFrame < 0, cancel);
            if (!stretch)
                return stretch.error();
            // The stretch is moved from here, so the frame count below is read from the slot.
            segments[index] = std::move(stretch).value();
            return segments[index].read.frames;
        });
    // An empty answer asks for a single pass and drops whatever the segments gathered; a read
    // error or a cancel reported by a segment is passed on as the result instead.
    if (!read)
        return std::nullopt;
    if (!*read)
        return Result<Read>(read->error());
    Read joined;
    std::optional<LevelEnvelope> envelope;
    // Slots follow the track whatever order the threads finished in, so appending keeps the levels
    // in time order.
    for (Stretch &segment : segments) {
        joined.levels.insert(joined.levels.end(), segment.read.levels.begin(), segment.read.levels.end());
        joined.sampleMax = std::max(joined.sampleMax, segment.read.sampleMax);
        joined.frames += segment.read.frames;
        joined.damage = joinedDamage(joined.damage, segment.read.damage);
        if (!segment.envelope)
            continue;
        // The first envelope becomes the accumulator, and each later one joins the windows before
        // it.
        if (envelope)
            envelope->join(std::move(*segment.envelope));
        else
            envelope = std::move(segment.envelope);
    }
    if (envelope)
        joined.envelope = envelope->takeDecibels();
    return Result<Read>(std::move(joined));
}

} // namespace listra
