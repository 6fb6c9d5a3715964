/*
 * Mixes the added sources into blocks of float samples, driven by SDL's audio thread or, when no
 * device can be opened, by a thread that keeps the same pace and discards the sound. The first
 * add() starts one of the two; both go through mix(), which holds mixMutex while it uses the list
 * of sources and the tap. Sources are held as plain pointers, so each must be removed before it is
 * destroyed.
 */
#include "playback/audiooutput.h"

#include "common/problemlog.h"
#include "common/sdlsubsystemlock.h"
#include "playback/heardclock.h"
#include "playback/sdlaudio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace listra {

namespace {

constexpr int wantedBlockFrames = 1024;

void sayUnavailable(const char *reason)
{
    ProblemLog::report(QStringLiteral("Audio output unavailable: %1").arg(QString::fromUtf8(reason)));
}

bool startAudioSubsystem(const SdlAudio &sdl)
{
    const std::lock_guard guard(sdlSubsystemLock());
    return sdl.InitSubSystem(SDL_INIT_AUDIO) == 0;
}

} // namespace

class AudioOutput::Impl {
public:
    std::mutex mixMutex;
    std::vector<AudioSource *> sources;
    std::vector<float> scratch;
    Tap tap;
    std::once_flag started;
    HeardClock heard{double(wantedBlockFrames) / sampleRate};
    SDL_AudioDeviceID device = 0;
    int blockFrames = wantedBlockFrames;

    // The stand-in clock when there is no device.
    std::thread clock;
    std::mutex clockMutex;
    std::condition_variable clockWake;
    bool clockQuit = false;

    void start();
    void stop();
    void mix(float *out, int frames);
    void runClock();

    static void callback(void *userdata, Uint8 *stream, int length)
    {
        auto *self = static_cast<Impl *>(userdata);
        // SDL gives the length in bytes: with two channels, 8192 bytes are 8192 / (2 * 4) = 1024
        // frames.
        self->mix(reinterpret_cast<float *>(stream), length / static_cast<int>(channels * sizeof(float)));
    }
};

void AudioOutput::Impl::start()
{
    const SdlAudio *sdl = sdlAudio();
    if (!sdl) {
        sayUnavailable(sdlAudioError());
    } else if (!startAudioSubsystem(*sdl)) {
        sayUnavailable(sdl->GetError());
    } else {
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = channels;
        want.samples = wantedBlockFrames;
        want.callback = &Impl::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last 0 allows no changes: SDL converts if the device differs, so the callback can
        // rely on float samples.
        device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            sayUnavailable(sdl->GetError());
            const std::lock_guard guard(sdlSubsystemLock());
            sdl->QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            blockFrames = have.samples > 0 ? have.samples : wantedBlockFrames;
            heard.setDeviceLatencySeconds(double(blockFrames) / sampleRate);
            // SDL opens devices paused; the callback starts here, once blockFrames and the latency
            // are set.
            sdl->PauseAudioDevice(device, 0);
            return;
        }
    }
    clock = std::thread([this] { runClock(); });
}

// Must not be called with mixMutex held: closing the device and join() both wait for a thread that
// may itself be waiting for that mutex in mix().
void AudioOutput::Impl::stop()
{
    if (device != 0) {
        const SdlAudio *sdl = sdlAudio();
        sdl->CloseAudioDevice(device);
        device = 0;
        const std::lock_guard guard(sdlSubsystemLock());
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (clock.joinable()) {
        {
            std::lock_guard guard(clockMutex);
            clockQuit = true;
        }
        clockWake.notify_all();
        clock.join();
    }
}

void AudioOutput::Impl::runClock()
{
    using namespace std::chrono;
    std::vector<float> block(static_cast<std::size_t>(blockFrames) * channels);
    const auto period = duration_cast<steady_clock::duration>(duration<double>(double(blockFrames) / sampleRate));
    auto next = steady_clock::now();
    std::unique_lock guard(clockMutex);
    while (!clockQuit) {
        // Counting on from the last deadline, not from the present time, keeps the time spent
        // mixing from adding up; after a late block the next wait is shorter or none.
        next += period;
        if (clockWake.wait_until(guard, next, [this] { return clockQuit; }))
            break;
        // stop() needs clockMutex to set clockQuit, so it is left free while mixing.
        guard.unlock();
        mix(block.data(), blockFrames);
        guard.lock();
    }
}

void AudioOutput::Impl::mix(float *out, int frames)
{
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
    std::lock_guard guard(mixMutex);
    const std::int64_t heardAt = heard.blockRendered(HeardClock::now(), double(frames) / sampleRate);
    // render() and the tap run with mixMutex held, so neither may call add(), remove(), lock() or
    // setTap(): the mutex is not recursive.
    for (AudioSource *source : sources) {
        const RenderedBlocks rendered = source->render(out, frames, heardAt);
        if (tap) {
            for (int k = 0; k < rendered.count; ++k)
                tap(source, rendered.parts[std::size_t(k)]);
        }
    }
    // Limited once, after the last source and the tap: a sample at 1.4 goes out as 1.0.
    for (int i = 0; i < frames * channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

AudioOutput &AudioOutput::shared()
{
    static AudioOutput output;
    return output;
}

AudioOutput::AudioOutput() : _impl(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput()
{
    _impl->stop();
}

void AudioOutput::add(AudioSource *source)
{
    // Runs start() a single time, so a device that failed to open is not tried again by later
    // calls.
    std::call_once(_impl->started, [this] { _impl->start(); });
    std::lock_guard guard(_impl->mixMutex);
    // A source listed twice would be rendered twice in each block.
    if (std::find(_impl->sources.begin(), _impl->sources.end(), source) == _impl->sources.end())
        _impl->sources.push_back(source);
}

// Waits for a mix() under way; after it returns, the source is no longer rendered and may be
// destroyed.
void AudioOutput::remove(AudioSource *source)
{
    std::lock_guard guard(_impl->mixMutex);
    std::erase(_impl->sources, source);
}

std::unique_lock<std::mutex> AudioOutput::lock()
{
    return std::unique_lock(_impl->mixMutex);
}

double AudioOutput::latencySeconds() const
{
    return _impl->heard.latencySeconds();
}

void AudioOutput::reportServerLatency(std::optional<double> seconds)
{
    _impl->heard.serverReported(HeardClock::now(), seconds);
}

int AudioOutput::blockFrames() const
{
    return _impl->blockFrames;
}

// SDL gives no open device the id 0. Also false before the first add().
bool AudioOutput::hasDevice() const
{
    return _impl->device != 0;
}

void AudioOutput::setTap(Tap tap)
{
    std::lock_guard guard(_impl->mixMutex);
    _impl->tap = std::move(tap);
}

} // namespace listra
