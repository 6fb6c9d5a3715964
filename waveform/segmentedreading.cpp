#include "waveform/segmentedreading.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace listra {

namespace {

// Frames asked of the decoder at a time.
constexpr std::int64_t readFrames = 4096;
// Below this much audio per segment, starting another decoder costs more than it saves.
constexpr double minSegmentSeconds = 20.0;
constexpr unsigned maxSegments = 16;

} // namespace

Result<std::int64_t> readStretch(media::AudioDecoder &decoder, std::int64_t startFrame, std::int64_t endFrame,
                                 const FrameConsumer &take, const std::atomic<bool> *cancel)
{
    const int bytesPerFrame = decoder.format().bytesPerFrame();
    std::vector<std::byte> buffer(std::size_t(readFrames * bytesPerFrame));
    std::int64_t total = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Error{QStringLiteral("cancelled")};
        std::int64_t want = readFrames;
        // total counts the frames already handed over, so a stretch from 4096 to 10240 asks for
        // 4096, then 2048, then 0, which ends the loop.
        if (endFrame >= 0)
            want = std::min(want, endFrame - startFrame - total);
        if (want <= 0)
            break;
        auto frames = decoder.read(buffer.data(), want);
        if (!frames)
            return frames.error();
        if (frames.value() == 0)
            break;
        total += frames.value();
        take(buffer.data(), frames.value());
    }
    return total;
}

std::vector<std::int64_t> SegmentedReading::plan(const media::AudioDecoder &decoder, std::int64_t alignFrames)
{
    const std::int64_t totalFrames = decoder.totalFrames();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The conversion rounds down: 70 seconds allow 3 segments, and anything under 40 seconds
    // allows fewer than 2 and is not split.
    const auto bySize = std::uint64_t(double(totalFrames) / (minSegmentSeconds * decoder.format().sampleRate));
    const auto segments = unsigned(std::min<std::uint64_t>({cores, maxSegments, bySize}));
    if (segments < 2 || !decoder.seeksQuickly())
        return {};
    alignFrames = std::max<std::int64_t>(1, alignFrames);
    std::vector<std::int64_t> startFrames{0};
    for (unsigned j = 1; j < segments; ++j) {
        // With 1000 frames, 3 segments and an alignment of 64, the starts become 0, 320 and 640.
        const std::int64_t frame = totalFrames * j / segments / alignFrames * alignFrames;
        // A coarse alignment can round neighbouring starts to the same frame; dropping the repeat
        // keeps every segment non-empty.
        if (frame > startFrames.back())
            startFrames.push_back(frame);
    }
    if (startFrames.size() < 2)
        return {};
    return startFrames;
}

std::optional<Status> SegmentedReading::read(const media::AudioDecoder &first, const std::vector<std::int64_t> &startFrames,
                                             const ReadSegment &readSegment)
{
    if (startFrames.size() < 2)
        return std::nullopt;
    std::vector<std::optional<Result<std::int64_t>>> results(startFrames.size());
    std::atomic<bool> reopenFailed{false};
    // Every segment, the first included, reads with a decoder of its own: `first` is only read
    // from, so no segment waits for the others to have opened theirs. Where the format has no
    // index, one scan finds the seek points for all of them, each going on once it has passed
    // its start, instead of each reading its own way there.
    const std::shared_ptr<media::SeekPointScan> scan = first.startSeekPointScan();
    auto run = [&](std::size_t index) {
        auto opened = first.reopenAt(startFrames[index], scan.get());
        if (!opened) {
            reopenFailed = true;
            return;
        }
        const bool last = index + 1 == startFrames.size();
        results[index].emplace(readSegment(**opened, index, startFrames[index], last ? -1 : startFrames[index + 1]));
    };
    std::vector<std::thread> threads;
    for (std::size_t index = 1; index < startFrames.size(); ++index)
        threads.emplace_back(run, index);
    run(0);
    for (std::thread &thread : threads)
        thread.join();
    if (reopenFailed)
        return std::nullopt; // one pass may still get through

    for (std::size_t index = 0; index < results.size(); ++index) {
        const Result<std::int64_t> &segment = *results[index];
        if (!segment)
            return Status(segment.error());
        const bool last = index + 1 == results.size();
        if (!last && *segment != startFrames[index + 1] - startFrames[index])
            return std::nullopt; // the track is shorter than it said
    }
    return Status();
}

} // namespace listra
