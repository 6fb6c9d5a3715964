/*
 * Renders an audio file, or a part of it, at another speed into a 16-bit WAV file. Arguments,
 * range and expected size are checked before the output is opened. Two threads then decode
 * alternating blocks into a queue each, while the calling thread takes the chunks back in source
 * order, stretches them, converts them to integers and writes them. One mutex guards the queues
 * and the stop flag, and one condition variable signals both new chunks and freed room. The header
 * is written first with a size of zero and replaced once the size is known; the commit comes last.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"

#include "media/audiodecoder.h"
#include "model/atomicfile.h"
#include "playback/pcmreader.h"
#include "playback/playratelimits.h"
#include "playback/timestretcher.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace listra::cli {

namespace {

constexpr int channels = PcmReader::channels;
constexpr int sampleRate = PcmReader::sampleRate;
// Counted in frames, one sample for each channel, as are the positions below. Buffer sizes in
// floats multiply by channels, and file sizes use bytesPerFrame.
constexpr int chunkFrames = 8192;
constexpr int bytesPerFrame = channels * 2;
// The RIFF size field counts the data and 36 bytes of header in 32 bits.
constexpr quint64 maximumDataBytes = std::numeric_limits<quint32>::max() - 36;

// Builds the 44-byte header for 16-bit PCM. The size at offset 4 leaves out the first 8 bytes, so
// it is 36 plus the data: 1000 data bytes give 1036 there and 1000 at offset 40. dataBytes must
// not exceed maximumDataBytes, or that sum wraps.
QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray header(44, '\0');
    char *h = header.data();
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h + at); };
    std::memcpy(h, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // integer PCM
    put16(22, channels);
    put32(24, sampleRate);
    put32(28, sampleRate * channels * 2);
    put16(32, channels * 2);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, dataBytes);
    return header;
}

// Appends count samples, counted over all channels and not in frames, to what out already holds.
// Values beyond -1 to 1 are clamped first, so the result lies between -32767 and 32767. 0.5 scales
// to 16383.5, a tie, and becomes the even 16384.
void appendAsInt16(QByteArray &out, const float *samples, int count)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(count) * 2);
    auto *dst = reinterpret_cast<qint16 *>(out.data() + at);
    int i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Eight at a time with the same rounding as lrint (to nearest, ties to even), which is what
    // takes the time once the stretch is done.
    const __m128 low = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(samples + i), low), high), scale);
        const __m128 b = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(samples + i + 4), low), high), scale);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    // Takes the up to seven samples the vector loop leaves, or all of them where that loop is not
    // built in.
    for (; i < count; ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        dst[i] = qToLittleEndian(static_cast<qint16>(std::lrint(s * 32767.0f)));
    }
}

int runRender(const QStringList &arguments)
{
    const QString rateOption = QStringLiteral("--rate");
    const QString outOption = QStringLiteral("-o");
    const QString fromOption = QStringLiteral("--from");
    const QString toOption = QStringLiteral("--to");
    CommandLine line(arguments, {{rateOption, 1}, {outOption, 1}, {fromOption, 1}, {toOption, 1}},
                     {QStringLiteral("AUDIO")});
    // Both options are required here so that, once ok() has passed, the rate can be dereferenced
    // and the output path used.
    line.require(rateOption, QStringLiteral("R"));
    line.require(outOption, QStringLiteral("OUT.wav"));
    const std::optional<double> rate = line.number(rateOption);
    const double from = line.number(fromOption).value_or(0.0);
    const std::optional<double> to = line.number(toOption);
    if (from < 0)
        line.refuse(QStringLiteral("--from %1 is before the start of the file").arg(line.value(fromOption)));
    if (to && *to <= from)
        line.refuse(QStringLiteral("--to %1 is not after --from %2")
                        .arg(line.value(toOption), line.has(fromOption) ? line.value(fromOption) : QStringLiteral("0")));
    if (!line.ok())
        return usageError(QStringLiteral("render"), line.refusal());
    const QString audio = line.positionals().constFirst();
    const QString outPath = line.value(outOption);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(*rate >= PlayRateLimits::minimum && *rate <= PlayRateLimits::maximum)) {
        printError(QStringLiteral("--rate %1 is outside %2 to %3")
                       .arg(*rate)
                       .arg(double(PlayRateLimits::minimum))
                       .arg(double(PlayRateLimits::maximum)));
        return ExitFailure;
    }

    auto reader = PcmReader::open(audio);
    if (!reader) {
        printError(reader.errorMessage());
        return ExitFailure;
    }
    const std::int64_t firstFrame = std::llround(from * sampleRate);
    // Without --to the end is the largest 64-bit value, and the decoders stop when a read gives
    // nothing more.
    const std::int64_t endFrame = to ? std::llround(*to * sampleRate) : std::numeric_limits<std::int64_t>::max();
    if (const Status sought = (*reader)->seekToFrame(firstFrame); !sought.ok()) {
        printError(sought.errorMessage());
        return ExitFailure;
    }

    // Nothing to render is a failure, not an empty WAV file.
    const std::int64_t totalFrames = (*reader)->totalFrames();
    if (totalFrames <= 0) {
        printError(QStringLiteral("%1: the file holds no audio").arg(audio));
        return ExitFailure;
    }
    if (firstFrame >= totalFrames) {
        printError(QStringLiteral("--from %1 is not before the end of %2 (%3 s)")
                       .arg(line.value(fromOption), audio)
                       .arg(double(totalFrames) / sampleRate, 0, 'f', 1));
        return ExitFailure;
    }

    // The size is known before anything is written: a rendering a WAV file cannot hold is
    // refused at once instead of after filling the disk.
    const std::int64_t sourceEnd = std::min(endFrame, totalFrames);
    // The source length divided by the rate: 60 seconds of source at rate 2 give 30 seconds of
    // output, and at 0.5 they give 120. It is kept as a double, so a huge product cannot overflow
    // before the comparison.
    const double expectedFrames = std::ceil(double(std::max<std::int64_t>(0, sourceEnd - firstFrame)) / *rate);
    if (expectedFrames * bytesPerFrame > double(maximumDataBytes)) {
        printError(QStringLiteral("%1: the rendering would take %2 GB, more than the 4 GB a WAV file can hold")
                       .arg(outPath)
                       .arg(expectedFrames * bytesPerFrame / 1e9, 0, 'f', 1));
        return ExitFailure;
    }

    AtomicFile out(outPath);
    const auto cannotWrite = [&](const Status &status) {
        printError(QStringLiteral("cannot write %1: %2").arg(outPath, status.errorMessage()));
        return ExitFailure;
    };
    if (Status opened = out.open(); !opened)
        return cannotWrite(opened);
    // Holds the first 44 bytes for the real header, as the data size is not known until the last
    // sample is out.
    if (Status written = out.write(wavHeader(0)); !written)
        return cannotWrite(written);

    // Decoding takes longer than stretching: two threads decode, each a block at a time and every
    // other block, each with a reader of its own (seeks land exactly, so the blocks join into what
    // one pass gives), a block or two ahead of the stretcher and the writer.
    struct Chunk {
        std::vector<float> samples;
        QString error;
        bool last = false;     // the end of what is rendered
        bool endsBlock = false;
    };
    constexpr int decoders = 2;
    // A block is 16 chunks of 8192 frames, 131072 frames in all. Longer blocks mean fewer seeks,
    // but more decoded audio waiting in memory.
    constexpr std::int64_t blockChunks = 16;
    auto second = PcmReader::open(audio);
    if (!second) {
        printError(second.errorMessage());
        return ExitFailure;
    }
    PcmReader *readers[decoders] = {reader->get(), second->get()};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> queues[decoders];
    bool stop = false;
    // Decoder 0 takes blocks 0, 2, 4 and so on, decoder 1 takes 1, 3, 5. Each pushes to its own
    // queue, so chunks within a queue stay in source order. Decoding happens without the lock; it
    // is held just to wait for room and to push.
    auto decode = [&](int which) {
        PcmReader &pcm = *readers[which];
        for (std::int64_t block = which;; block += decoders) {
            const std::int64_t blockStart = firstFrame + block * blockChunks * chunkFrames;
            const std::int64_t blockEnd = std::min(endFrame, blockStart + blockChunks * chunkFrames);
            std::int64_t position = blockStart;
            // Block 0 needs no seek, since the first reader was already moved to firstFrame above.
            // Other blocks start with one, because the reader stands at the end of its previous
            // block, or at the start of the file.
            bool sought = position == firstFrame;
            for (;;) {
                Chunk chunk;
                const std::int64_t want = std::min<std::int64_t>(chunkFrames, blockEnd - position);
                if (!sought) {
                    sought = true;
                    if (const Status moved = pcm.seekToFrame(position); !moved)
                        chunk.error = moved.errorMessage();
                }
                if (want > 0 && chunk.error.isEmpty()) {
                    chunk.samples.resize(std::size_t(want) * channels);
                    auto result = pcm.read(chunk.samples.data(), want);
                    if (!result)
                        chunk.error = result.errorMessage();
                    // A read may give fewer frames than asked for. The chunk shrinks to what came,
                    // and position advances by the same amount, so the next read carries on from
                    // there.
                    chunk.samples.resize(result ? std::size_t(*result) * channels : 0);
                    position += result ? *result : 0;
                }
                // An empty chunk means the end: the file ran out, --to was reached or an error
                // occurred. It also ends its block, and the thread returns after pushing it.
                chunk.last = chunk.samples.empty();
                chunk.endsBlock = chunk.last || position >= blockEnd;
                const bool last = chunk.last;
                const bool endsBlock = chunk.endsBlock;
                std::unique_lock guard(mutex);
                // The limit is 32 chunks, two blocks, for each queue, so a slow stretcher or disk
                // does not let decoded audio pile up. stop is part of the condition, as otherwise
                // a decoder waiting on a full queue could never be joined.
                changed.wait(guard, [&] { return stop || std::int64_t(queues[which].size()) < 2 * blockChunks; });
                if (stop)
                    return;
                queues[which].push_back(std::move(chunk));
                // Decoders and the writer wait on the same condition variable, so all are woken;
                // waking just one could pick a thread whose condition still does not hold.
                changed.notify_all();
                if (last)
                    return;
                if (endsBlock)
                    break;
            }
        }
    };
    std::thread decoding[decoders] = {std::thread(decode, 0), std::thread(decode, 1)};
    // Every return after the threads have started must go through here first: destroying a
    // std::thread that has not been joined ends the program, and the threads use local variables
    // of this function.
    auto finishDecoding = [&] {
        {
            std::lock_guard guard(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread &thread : decoding)
            thread.join();
    };

    TimeStretcher stretcher(sampleRate, channels);
    stretcher.setRate(static_cast<float>(*rate));
    // Starts the stretcher's position at the same frame as the decoders.
    stretcher.reset(firstFrame);
    // The size does not limit the result, since the receive loop below empties the stretcher in as
    // many portions as it takes.
    std::vector<float> output(std::size_t(chunkFrames) * channels * 3);
    QByteArray pcm;
    pcm.reserve(qsizetype(output.size()) * 2);
    quint64 dataBytes = 0;
    int current = 0; // the decoder of the block being stretched
    for (bool flushed = false; !flushed;) {
        Chunk chunk;
        {
            std::unique_lock guard(mutex);
            changed.wait(guard, [&] { return !queues[current].empty(); });
            chunk = std::move(queues[current].front());
            queues[current].pop_front();
        }
        changed.notify_all();
        // The next chunk in source order is now in the other queue. Switching at any other point
        // would mix up the order of the audio.
        if (chunk.endsBlock)
            current = (current + 1) % decoders;
        // Errors are met in source order: one in a block decoded ahead shows up only when the
        // writer gets to that block.
        if (!chunk.error.isEmpty()) {
            finishDecoding();
            printError(chunk.error); // it names the file
            return ExitFailure;
        }
        // The stretcher still holds audio at the end, and flushing lets the loop below fetch it
        // before the outer loop stops.
        if (chunk.last) {
            stretcher.flush();
            flushed = true;
        } else {
            stretcher.put(chunk.samples.data(), int(chunk.samples.size() / channels));
        }
        while (const int n = stretcher.receive(output.data(), int(output.size() / channels))) {
            pcm.clear();
            appendAsInt16(pcm, output.data(), n * channels);
            dataBytes += quint64(pcm.size());
            // A length the header misjudged still stops at what a WAV file can hold.
            if (dataBytes > maximumDataBytes) {
                finishDecoding();
                printError(QStringLiteral("%1: the rendering is too long for a WAV file").arg(outPath));
                return ExitFailure;
            }
            if (Status written = out.write(pcm); !written) {
                finishDecoding();
                return cannotWrite(written);
            }
        }
    }
    finishDecoding();
    // Replaces the zero-sized header in place. This must precede the commit, or the finished file
    // would claim to hold no data.
    if (Status written = out.writeAt(0, wavHeader(quint32(dataBytes))); !written)
        return cannotWrite(written);
    if (Status committed = out.commit(); !committed)
        return cannotWrite(committed);
    // The earlier of what the two readers passed over.
    std::optional<media::DecodeDamage> damage = (*reader)->damage();
    if (const std::optional<media::DecodeDamage> other = (*second)->damage(); other && (!damage || other->firstSeconds < damage->firstSeconds))
        damage = other;
    if (damage)
        printError(QStringLiteral("%1: %2").arg(audio, damage->description()));
    return ExitSuccess;
}

const CliCommandRegistration registration{CliCommand{
    QStringLiteral("render"),
    QStringLiteral("render AUDIO --rate R -o OUT.wav [--from S] [--to E]"),
    QStringLiteral("plays the file at a rate (0.5 to 2, pitch kept) into a 16-bit WAV, as fast as it can"),
    runRender,
}};

} // namespace

} // namespace listra::cli
