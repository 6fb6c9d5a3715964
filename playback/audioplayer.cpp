#include "playback/audioplayer.h"

#include "media/audiodecoder.h"

#include "playback/audiooutput.h"
#include "playback/audioplayerdelegate.h"
#include "playback/heardclock.h"
#include "playback/pcmreader.h"
#include "playback/timestretcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace listra {

namespace {
constexpr int channels = PcmReader::channels;
constexpr double sampleRate = PcmReader::sampleRate;
// The ring holds up to aheadFrames not yet played and, behind them, what was played last, so
// that the small jumps of the transport (back one or three seconds, forward one) are served
// from memory without a seek of the decoder.
constexpr std::int64_t aheadFrames = 32768;          // about 0.75 s
constexpr std::int64_t ringCapacityFrames = 262144;  // about 6 s in all
constexpr std::int64_t decodeChunkFrames = 4096;
constexpr int feedChunkFrames = 256; // small, so a new rate reaches the output within a block
// Sound that stops or jumps fades out over this many frames (5 ms), or one block if shorter.
constexpr int fadeOutFrames = 220;

} // namespace

// Everything the three threads share: the main thread (control), the decoding thread (fills
// the ring) and the audio thread (render). The ring and the seek request are guarded by
// ringMutex; the position snapshot by positionMutex; the render-only fields are touched by the
// audio thread alone, or by others while they hold the output lock.
class AudioPlayer::Engine {
public:
    explicit Engine(std::unique_ptr<PcmReader> pcm)
        : reader(std::move(pcm)), ring(new float[static_cast<std::size_t>(ringCapacityFrames) * channels]),
          stretcher(PcmReader::sampleRate, channels)
    {
    }

    std::unique_ptr<PcmReader> reader;  // decoding thread only, once it runs
    std::thread decoding;
    // Reads the file's seek points in the background once the file plays or the decoder has had
    // to seek, so that far seeks need no reading ahead; a file only selected never pays for it.
    std::thread indexing;
    std::atomic<bool> stopIndexing{false};
    std::shared_ptr<const media::SeekIndex> scannedIndex; // handed to the decoding thread

    std::mutex ringMutex;
    std::condition_variable ringChanged;
    // Left uninitialised: only frames written are ever read, and untouched pages cost no memory,
    // so a player that is opened but never plays (the scrubber's) stays small.
    std::unique_ptr<float[]> ring;
    std::int64_t ringHead = 0;          // frame index into ring of the oldest frame
    std::int64_t ringCount = 0;
    std::int64_t ringStartFrame = 0;    // source frame of the oldest frame
    std::int64_t historyCount = 0;      // played frames still held before ringHead
    std::uint64_t generation = 0;       // bumped by every seek
    std::uint64_t decoderGeneration = 0; // bumped by every seek the decoder has to make
    bool seekPending = false;
    std::int64_t seekTarget = 0;
    bool decodeEnded = false;
    bool decodeFailed = false;
    bool damageReported = false; // decoding thread only
    bool quit = false;

    // Render-only state.
    TimeStretcher stretcher;
    std::uint64_t renderGeneration = ~std::uint64_t{0};
    bool flushed = false;
    bool drained = false;       // the last frame went out in the previous block
    bool endPosted = false;
    float appliedVolume = 1.0f;
    std::vector<float> chunk = std::vector<float>(static_cast<std::size_t>(feedChunkFrames) * channels);
    std::vector<float> block;
    // The fade-out taken when the sound stopped or jumped, mixed at the start of the next block.
    // Made by the main thread with the output locked.
    std::vector<float> tail;
    int tailFrames = 0;
    float tailGain = 0.0f;  // at its start; it ramps down to silence
    double tailStartSeconds = 0;
    double tailEndSeconds = 0;

    std::atomic<bool> playing{false};
    std::atomic<float> effectiveRate{1.0f};
    std::atomic<float> volume{1.0f};
    std::atomic<float> level{1.0f};
    std::atomic<quint64> session{0};

    std::mutex positionMutex;
    bool positionValid = false;
    double startSeconds = 0;       // where the sound starts after the last seek
    double blockStartSeconds = 0;
    double blockEndSeconds = 0;
    double blockRate = 1.0;
    std::int64_t blockHeardNs = 0;  // when the block's first frame is heard (HeardClock)

    void runDecoding(AudioPlayer *player);
    // Whether the ring can take another chunk of decoded audio. ringMutex held.
    [[nodiscard]] bool roomForDecoding() const { return !decodeEnded && ringCount <= aheadFrames - decodeChunkFrames; }
    void startIndexing();
    int popFrames(float *out, int maxFrames);
    void pushFrames(const float *frames, std::int64_t count);
    // Feeds the stretcher from the ring until it holds `frames` or nothing more is there; true
    // when the source is used up. ringMutex held.
    bool feedStretcher(int frames);
    // Takes the next few frames of what is sounding as the tail, to be faded out; true when it
    // did. With the output locked; does nothing when nothing from the current place has been
    // heard.
    bool fadeOut();
};

bool AudioPlayer::Engine::feedStretcher(int frames)
{
    stretcher.setRate(effectiveRate.load());
    while (stretcher.available() < frames) {
        const int n = popFrames(chunk.data(), feedChunkFrames);
        if (n > 0) {
            stretcher.put(chunk.data(), n);
            continue;
        }
        if (decodeEnded && !flushed) {
            stretcher.flush();
            flushed = true;
            continue;
        }
        break;
    }
    return decodeEnded && ringCount == 0;
}

bool AudioPlayer::Engine::fadeOut()
{
    if (tailFrames > 0 || !playing.load() || drained || endPosted || appliedVolume <= 0.0f)
        return false;
    const int frames = std::min(fadeOutFrames, AudioOutput::shared().blockFrames());
    {
        std::lock_guard guard(ringMutex);
        // A seek not yet rendered: the last sound was faded when it was asked for.
        if (generation != renderGeneration)
            return false;
        feedStretcher(frames);
        tail.resize(static_cast<std::size_t>(frames) * channels);
        const double startFrame = stretcher.sourceFrameOfNextOutput();
        tailFrames = stretcher.receive(tail.data(), frames);
        const double endFrame = stretcher.sourceFrameOfNextOutput();
        tailGain = appliedVolume;
        tailStartSeconds = startFrame / sampleRate;
        tailEndSeconds = std::max(startFrame, endFrame) / sampleRate;
    }
    ringChanged.notify_one();
    return tailFrames > 0;
}

int AudioPlayer::Engine::popFrames(float *out, int maxFrames)
{
    const std::int64_t n = std::min<std::int64_t>(maxFrames, ringCount);
    for (std::int64_t i = 0; i < n;) {
        const std::int64_t run = std::min(n - i, ringCapacityFrames - ringHead);
        std::memcpy(out + i * channels, ring.get() + ringHead * channels,
                    static_cast<std::size_t>(run * channels) * sizeof(float));
        ringHead = (ringHead + run) % ringCapacityFrames;
        i += run;
    }
    ringCount -= n;
    ringStartFrame += n;
    historyCount = std::min(historyCount + n, ringCapacityFrames - ringCount);
    return static_cast<int>(n);
}

void AudioPlayer::Engine::pushFrames(const float *frames, std::int64_t count)
{
    std::int64_t end = (ringHead + ringCount) % ringCapacityFrames;
    for (std::int64_t i = 0; i < count;) {
        const std::int64_t run = std::min(count - i, ringCapacityFrames - end);
        std::memcpy(ring.get() + end * channels, frames + i * channels,
                    static_cast<std::size_t>(run * channels) * sizeof(float));
        end = (end + run) % ringCapacityFrames;
        i += run;
    }
    ringCount += count;
    historyCount = std::min(historyCount, ringCapacityFrames - ringCount);
}

void AudioPlayer::Engine::runDecoding(AudioPlayer *player)
{
    std::vector<float> buffer(static_cast<std::size_t>(decodeChunkFrames) * channels);
    std::unique_lock guard(ringMutex);
    for (;;) {
        ringChanged.wait(guard, [this] { return quit || seekPending || scannedIndex || roomForDecoding(); });
        if (quit)
            return;
        if (scannedIndex) {
            reader->adoptSeekIndex(*scannedIndex);
            scannedIndex.reset();
            continue;
        }
        const std::uint64_t myGeneration = decoderGeneration;
        QString failure;
        if (seekPending) {
            seekPending = false;
            const std::int64_t target = seekTarget;
            guard.unlock();
            const Status sought = reader->seekToFrame(target);
            if (!sought.ok())
                failure = sought.errorMessage();
            guard.lock();
            if (decoderGeneration != myGeneration)
                continue;
        }
        std::int64_t got = 0;
        if (failure.isEmpty()) {
            guard.unlock();
            auto result = reader->read(buffer.data(), decodeChunkFrames);
            guard.lock();
            if (decoderGeneration != myGeneration || seekPending)
                continue;  // a seek came in meanwhile: this audio is from the old place
            if (result)
                got = *result;
            else
                failure = result.errorMessage();
            if (!damageReported) {
                if (const std::optional<media::DecodeDamage> damage = reader->damage()) {
                    // Playback goes on past it; the log hears of it once per file.
                    damageReported = true;
                    const quint64 at = session.load();
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [self = player->_self, at, message = reader->path() + QStringLiteral(": ") + damage->description()] {
                            if (self)
                                self->decodeFailed(at, message);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        if (!failure.isEmpty()) {
            decodeEnded = true;
            decodeFailed = true;
            const quint64 at = session.load();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = player->_self, at, failure] {
                    if (self)
                        self->decodeFailed(at, failure);
                },
                Qt::QueuedConnection);
        } else if (got == 0) {
            decodeEnded = true;
        } else {
            pushFrames(buffer.data(), got);
        }
    }
}

Result<std::unique_ptr<AudioPlayer>> AudioPlayer::create(const QString &localPath)
{
    const QFileInfo info(localPath);
    struct stat status {};
    if (::stat(QFile::encodeName(localPath).constData(), &status) != 0) {
        // A folder on the way that may not be entered hides the file: that is what to say.
        if (errno == EACCES)
            return Error{QStringLiteral("The file “%1” couldn’t be opened because you don’t have permission to open its folder “%2”.")
                             .arg(info.fileName(), info.absolutePath())};
        return Error{QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
                         .arg(info.fileName())};
    }
    if (info.isDir())
        return Error{QStringLiteral("The file “%1” couldn’t be opened because it is a folder.").arg(info.fileName())};
    if (!info.isReadable())
        return Error{QStringLiteral("The file “%1” couldn’t be opened because you don’t have permission to view it.")
                         .arg(info.fileName())};
    auto reader = PcmReader::open(info.absoluteFilePath());
    if (!reader)
        return reader.error();
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::make_unique<Engine>(std::move(reader).value())));
}

AudioPlayer::AudioPlayer(std::unique_ptr<Engine> engine) : _engine(std::move(engine)), _self(this)
{
    _duration = _engine->reader->durationSeconds();
    _engine->decoding = std::thread([this] { _engine->runDecoding(this); });
}

void AudioPlayer::Engine::startIndexing()
{
    if (indexing.joinable())
        return;
    indexing = std::thread([this] {
        std::shared_ptr<const media::SeekIndex> index = reader->scanSeekIndex(stopIndexing);
        if (!index)
            return;
        {
            std::lock_guard guard(ringMutex);
            scannedIndex = std::move(index);
        }
        ringChanged.notify_all();
    });
}

AudioPlayer::~AudioPlayer()
{
    if (_registered)
        AudioOutput::shared().remove(this);
    {
        std::lock_guard guard(_engine->ringMutex);
        _engine->quit = true;
    }
    _engine->stopIndexing = true;
    _engine->ringChanged.notify_all();
    _engine->decoding.join();
    if (_engine->indexing.joinable())
        _engine->indexing.join();
}

void AudioPlayer::issueSeek(double seconds)
{
    const std::int64_t total = _engine->reader->totalFrames();
    const std::int64_t frame = std::clamp<std::int64_t>(std::llround(std::max(0.0, seconds) * sampleRate), 0, total);
    // With the output held, no block is half rendered from the old place.
    auto output = AudioOutput::shared().lock();
    _engine->fadeOut();
    {
        std::lock_guard guard(_engine->ringMutex);
        Engine &e = *_engine;
        ++e.generation;
        const std::int64_t delta = frame - e.ringStartFrame;
        if (!e.decodeFailed && !e.seekPending && delta >= -e.historyCount && delta <= e.ringCount) {
            // Within what the ring holds: move the read point, the decoder goes on as it was.
            e.ringHead = ((e.ringHead + delta) % ringCapacityFrames + ringCapacityFrames) % ringCapacityFrames;
            e.ringCount -= delta;
            e.historyCount += delta;
            e.ringStartFrame = frame;
        } else {
            ++e.decoderGeneration;
            e.ringHead = 0;
            e.ringCount = 0;
            e.historyCount = 0;
            e.ringStartFrame = frame;
            e.decodeEnded = false;
            e.decodeFailed = false;
            e.seekPending = true;
            e.seekTarget = frame;
            e.startIndexing();
        }
    }
    _engine->ringChanged.notify_all();
    {
        std::lock_guard guard(_engine->positionMutex);
        _engine->positionValid = false;
        // The position reads exactly as written until the sound has moved past it.
        _engine->startSeconds = std::clamp(seconds, 0.0, static_cast<double>(total) / sampleRate);
    }
    _engine->drained = false;
    _engine->endPosted = false;
    _engine->appliedVolume = 0.0f;
    ++_engine->session;
    _seekBeforePlay = false;
}

void AudioPlayer::prepareToPlay()
{
    if (_seekBeforePlay && !isPlaying())
        issueSeek(_stoppedTime);
}

bool AudioPlayer::play()
{
    if (isPlaying())
        return true;
    if (!_registered) {
        AudioOutput::shared().add(this);
        _registered = true;
    }
    _engine->startIndexing();
    if (_seekBeforePlay)
        issueSeek(_stoppedTime);
    auto output = AudioOutput::shared().lock();
    // The first block fades in from silence, so a start in mid-waveform does not click.
    _engine->appliedVolume = 0.0f;
    _engine->drained = false;
    _engine->endPosted = false;
    ++_engine->session;
    _engine->playing = true;
    return true;
}

void AudioPlayer::stop()
{
    if (!isPlaying())
        return;
    auto output = AudioOutput::shared().lock();
    const bool faded = _engine->fadeOut();
    // What was already handed to the device still sounds after this: the sound stops where
    // the last block sent, or the fade after it, ends, and that is where it starts again.
    {
        std::lock_guard guard(_engine->positionMutex);
        if (faded)
            _stoppedTime = std::clamp(_engine->tailEndSeconds, _engine->startSeconds, _duration);
        else if (_engine->positionValid)
            _stoppedTime = std::clamp(_engine->blockEndSeconds, _engine->startSeconds, _duration);
        else
            _stoppedTime = _engine->startSeconds;
    }
    _engine->playing = false;
    ++_engine->session;
    _seekBeforePlay = true;
}

bool AudioPlayer::isPlaying() const
{
    return _engine->playing.load();
}

double AudioPlayer::currentTime() const
{
    if (!isPlaying())
        return _stoppedTime;
    std::lock_guard guard(_engine->positionMutex);
    if (!_engine->positionValid)
        return _engine->startSeconds;
    const double sinceHeard = static_cast<double>(HeardClock::now() - _engine->blockHeardNs) / 1e9;
    const double heard = _engine->blockStartSeconds + sinceHeard * _engine->blockRate;
    return std::clamp(heard, _engine->startSeconds, std::max(_engine->startSeconds, std::min(_engine->blockEndSeconds, _duration)));
}

void AudioPlayer::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, 0.0, std::max(0.0, _duration));
    _stoppedTime = seconds;
    issueSeek(seconds);
}

void AudioPlayer::setRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    _rate = std::clamp(rate, minimumRate, maximumRate);
    _engine->effectiveRate = _enableRate ? _rate : 1.0f;
}

void AudioPlayer::setEnableRate(bool enable)
{
    _enableRate = enable;
    _engine->effectiveRate = _enableRate ? _rate : 1.0f;
}

void AudioPlayer::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    _volume = std::clamp(volume, 0.0f, 1.0f);
    _engine->volume = _volume;
}

void AudioPlayer::setLevel(float level)
{
    if (!std::isfinite(level))
        return;
    _level = std::clamp(level, 0.0f, maximumLevel);
    _engine->level = _level;
}

RenderedBlocks AudioPlayer::render(float *mix, int frames, std::int64_t heardAt)
{
    Engine &e = *_engine;
    RenderedBlocks sent;
    if (e.tailFrames > 0) {
        // The sound that stopped or jumped away ramps down to silence; what plays now, if
        // anything, fades in over it.
        const int n = std::min(e.tailFrames, frames);
        const float from = e.tailGain;
        for (int i = 0; i < n; ++i) {
            const float gain = from * (1.0f - static_cast<float>(i + 1) / static_cast<float>(n));
            const auto k = static_cast<std::size_t>(2 * i);
            mix[k] += e.tail[k] * gain;
            mix[k + 1] += e.tail[k + 1] * gain;
        }
        sent.add({n, e.tailStartSeconds, e.tailEndSeconds, e.tail.data(), from, 0.0f});
        e.tailFrames = 0;
    }
    if (!e.playing.load() || e.endPosted)
        return sent;
    if (e.drained) {
        // The last frames went out one block ago and have now been heard.
        e.endPosted = true;
        const quint64 at = e.session.load();
        bool failed;
        {
            std::lock_guard guard(e.ringMutex);
            failed = e.decodeFailed;
        }
        // Delivered through the application object, so that the delegate may delete this player.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = _self, at, failed] {
                if (self)
                    self->endReached(at, !failed);
            },
            Qt::QueuedConnection);
        return sent;
    }

    bool sourceDone = false;
    bool roomForDecoding = false;
    {
        std::lock_guard guard(e.ringMutex);
        if (e.generation != e.renderGeneration) {
            e.renderGeneration = e.generation;
            e.stretcher.reset(e.ringStartFrame);
            e.flushed = false;
            std::lock_guard position(e.positionMutex);
            e.positionValid = false;
        }
        sourceDone = e.feedStretcher(frames);
        roomForDecoding = e.roomForDecoding();
    }
    // Only when the decoding thread has something to do: waking it for every block costs more
    // than the decoding.
    if (roomForDecoding)
        e.ringChanged.notify_one();

    e.block.resize(static_cast<std::size_t>(frames) * channels);
    const double startFrame = e.stretcher.sourceFrameOfNextOutput();
    const int n = e.stretcher.receive(e.block.data(), frames);
    const double endFrame = e.stretcher.sourceFrameOfNextOutput();
    if (sourceDone && e.stretcher.available() == 0 && n < frames)
        e.drained = true;
    if (n == 0)
        return sent;

    // Ramp the volume across the block so that a change never clicks.
    const float target = e.volume.load() * e.level.load();
    const float from = e.appliedVolume;
    const float step = (target - from) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float gain = from + step * static_cast<float>(i + 1);
        const auto k = static_cast<std::size_t>(2 * i);
        mix[k] += e.block[k] * gain;
        mix[k + 1] += e.block[k + 1] * gain;
    }
    e.appliedVolume = target;

    const double startSeconds = startFrame / sampleRate;
    const double endSeconds = std::max(startSeconds, endFrame / sampleRate);
    {
        std::lock_guard position(e.positionMutex);
        e.blockStartSeconds = std::max(startSeconds, e.startSeconds);
        e.blockEndSeconds = std::max(endSeconds, e.startSeconds);
        e.blockRate = e.stretcher.stretching() ? e.stretcher.rate() : 1.0;
        e.blockHeardNs = heardAt;
        e.positionValid = true;
    }
    sent.add({n, startSeconds, endSeconds, e.block.data(), from, target});
    return sent;
}

void AudioPlayer::endReached(quint64 session, bool successfully)
{
    if (session != _engine->session.load() || !isPlaying())
        return;
    {
        auto output = AudioOutput::shared().lock();
        _engine->playing = false;
        ++_engine->session;
    }
    _stoppedTime = _duration;
    _seekBeforePlay = true;
    if (_delegate)
        _delegate->audioPlayerDidFinishPlaying(*this, successfully);
}

void AudioPlayer::decodeFailed(quint64 session, const QString &message)
{
    Q_UNUSED(session);
    if (_delegate)
        _delegate->audioPlayerDecodeErrorDidOccur(*this, Error{message});
}

} // namespace listra
