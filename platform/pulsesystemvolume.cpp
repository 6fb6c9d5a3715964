/*
 * Carries out volume and mute requests on the server's default sink, one at a time. setVolume()
 * and setMuted() make an Engine at first use and queue a Request in it; kick() takes the next one,
 * and libpulse's callbacks lead it through connecting, finding the sink and writing, until
 * finish() counts it as completed and calls kick() again. The connection's lock guards the queue
 * and the state of the request under way, _doneMutex the two counters, so a caller can wait
 * without stopping libpulse's thread.
 */
#include "platform/pulsesystemvolume.h"

#include "platform/pulseconnection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>

namespace listra {

namespace {

void say(const char *message)
{
    std::printf("%s\n", message);
    std::fflush(stdout);
}

// The format must hold exactly one conversion, for an unsigned number: with "device 0x%0x", device
// 26 prints as "device 0x1a".
void sayAboutDevice(const char *format, std::uint32_t device)
{
    std::printf(format, device);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

// Everything from kick() down runs with the connection's lock held: called from the window's
// thread after taking it, or from libpulse's thread, which holds it around every callback.
class PulseSystemVolume::Engine {
public:
    struct Request {
        bool isVolume = true;
        float volume = 0;
        bool unmute = false;
        bool muted = false;
    };

    explicit Engine(const PulseLibrary &pa) : _pa(pa), _connection(pa, "Listra")
    {
        const PulseConnection::Locked locked(_connection);
        _connection.setHandlers(
            [this] {
                if (_phase == Phase::connecting)
                    findDevice();
            },
            [this](const QString &) { serverGone(); });
    }

    // Counted before it is queued, so _completed cannot get ahead of _submitted. The two locks are
    // taken one after the other: finish() takes _doneMutex inside the connection's lock, and
    // nesting them the other way round here could deadlock.
    void submit(const Request &request)
    {
        {
            const std::lock_guard guard(_doneMutex);
            ++_submitted;
        }
        const PulseConnection::Locked locked(_connection);
        _queue.push_back(request);
        kick();
    }

    bool waitUntilDone(int timeoutMs)
    {
        std::unique_lock guard(_doneMutex);
        // The target is fixed on entry: with 3 submitted and 1 completed, the wait is for
        // _completed to reach 3, and a fourth request made meanwhile does not prolong it.
        const std::uint64_t target = _submitted;
        return _doneChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [this, target] { return _completed >= target; });
    }

private:
    // A request goes through these in order and back to idle; serverGone() and started() choose
    // their message by the phase. An unmute after a level write stays in writing.
    enum class Phase { idle, connecting, findingDevice, writing };

    void kick()
    {
        if (_phase != Phase::idle || _queue.empty())
            return;
        _request = _queue.front();
        _queue.pop_front();
        _phase = Phase::connecting;
        // Otherwise the connection under way goes on in the ready handler.
        if (_connection.connect())
            findDevice();
    }

    // No server, or it went away: the request under way ends here and the next one connects anew.
    void serverGone()
    {
        switch (_phase) {
        case Phase::idle:
            return;
        case Phase::connecting:
        case Phase::findingDevice:
            say("Unable to get default audio device");
            break;
        case Phase::writing:
            sayAboutDevice(_messageIfLost, _device);
            break;
        }
        finish();
    }

    // The default output device: the server's default sink ----------------------------------

    void findDevice()
    {
        _phase = Phase::findingDevice;
        // The sink is looked up anew for each request, so a changed default is followed; a find by
        // the request before must not count.
        _deviceFound = false;
        started(_pa.context_get_server_info(_connection.context(), &Engine::serverInfoArrived, this),
                "Unable to get output audio device");
    }

    static void serverInfoArrived(pa_context *context, const pa_server_info *info, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (!info || !info->default_sink_name || !*info->default_sink_name) {
            self->noDevice();
            return;
        }
        // Sent from inside the callback, because libpulse keeps info and its strings only until
        // the callback returns.
        self->started(self->_pa.context_get_sink_info_by_name(context, info->default_sink_name,
                                                              &Engine::sinkInfoArrived, self),
                      "Unable to get output audio device");
    }

    // Comes with eol 0 for the sink and then once more with eol above 0; a negative eol is a
    // failure. Index and channel count are copied at the first, and the write starts at the
    // second.
    static void sinkInfoArrived(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (eol == 0 && info) {
            self->_deviceFound = true;
            self->_device = info->index;
            self->_channels = std::max<std::uint8_t>(info->volume.channels, 1);
            return;
        }
        if (eol < 0 || !self->_deviceFound) {
            self->noDevice();
            return;
        }
        if (self->_request.isVolume)
            self->writeVolume();
        else
            self->writeMute(self->_request.muted, "Cannot change mute status of device 0x%0x", &Engine::muteWritten);
    }

    void noDevice()
    {
        say("Unable to get output audio device");
        say(_request.isVolume ? "Audio Device unknown" : "Audio device unknown");
        finish();
    }

    // Writes ------------------------------------------------------------------------------------

    void writeVolume()
    {
        const float asked = _request.volume;
        // Not-a-number fails both comparisons and ends at 0.
        const float level = asked > 1.0f ? 1.0f : std::max(0.0f, asked);
        // Not-a-number equals nothing, so it is reported too, just like 1.5, which becomes 1.0.
        if (!(level == asked)) {
            std::printf("Tentative volume (%5.2f) was out of range; reset to %5.2f\n", double(asked), double(level));
            std::fflush(stdout);
        }
        // The clamped level is compared: 0.04 or a negative request mutes the device, while a
        // level of exactly muteThreshold is still written.
        if (level < SystemVolume::muteThreshold) {
            // The level itself stays where it was; the player's own volume silences the sound.
            writeMute(true, "The device 0x%0x was not muted", &Engine::muteWritten);
            return;
        }
        pa_cvolume volume;
        // Each channel of the sink gets the same value: a level of 0.5 gives 0.5 * 65536 = 32768.
        _pa.cvolume_set(&volume, _channels, static_cast<pa_volume_t>(std::lround(double(level) * PA_VOLUME_NORM)));
        _phase = Phase::writing;
        _messageIfLost = "Unable to set volume for device 0x%0x";
        started(_pa.context_set_sink_volume_by_index(_connection.context(), _device, &volume, &Engine::levelWritten, this),
                _messageIfLost);
    }

    static void levelWritten(pa_context *context, int success, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (!success)
            sayAboutDevice("The device 0x%0x was unable to set volume", self->_device);
        // A failed level write does not end the request: the unmute is still sent if it was asked
        // for.
        if (!self->_request.unmute) {
            self->levelBranchDone(success);
            return;
        }
        self->started(self->_pa.context_set_sink_mute_by_index(context, self->_device, 0, &Engine::unmuteWritten, self),
                      self->_messageIfLost);
    }

    static void unmuteWritten(pa_context *, int success, void *userdata)
    {
        static_cast<Engine *>(userdata)->levelBranchDone(success);
    }

    // Only the last write of the level branch decides the closing message.
    void levelBranchDone(int lastSucceeded)
    {
        if (!lastSucceeded)
            sayAboutDevice("Unable to set volume for device 0x%0x", _device);
        finish();
    }

    void writeMute(bool muted, const char *messageIfFailed, pa_context_success_cb_t written)
    {
        _phase = Phase::writing;
        _messageIfLost = messageIfFailed;
        started(_pa.context_set_sink_mute_by_index(_connection.context(), _device, muted ? 1 : 0, written, this),
                messageIfFailed);
    }

    static void muteWritten(pa_context *, int success, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (!success)
            sayAboutDevice(self->_messageIfLost, self->_device);
        self->finish();
    }

    // An operation that could not even be sent ends the request with the message of its step.
    void started(pa_operation *operation, const char *messageIfRefused)
    {
        if (operation) {
            // Only our own reference is dropped; libpulse keeps one until the callback has run, so
            // the operation goes on.
            _pa.operation_unref(operation);
            return;
        }
        if (_phase == Phase::findingDevice) {
            noDevice();
            return;
        }
        sayAboutDevice(messageIfRefused, _device);
        finish();
    }

    // Ends the request under way, whatever its outcome, and must run once for each. A path that
    // left it out would keep _phase from idle, hold up the queue and let waitUntilDone() run into
    // its timeout.
    void finish()
    {
        _phase = Phase::idle;
        {
            const std::lock_guard guard(_doneMutex);
            ++_completed;
        }
        _doneChanged.notify_all();
        kick();
    }

    const PulseLibrary &_pa;
    std::deque<Request> _queue;
    // The request under way. kick() replaces it only when idle, so the callbacks can read it until
    // finish().
    Request _request;
    Phase _phase = Phase::idle;
    bool _deviceFound = false;
    std::uint32_t _device = 0;
    std::uint8_t _channels = 1;
    const char *_messageIfLost = "";

    std::mutex _doneMutex;
    std::condition_variable _doneChanged;
    std::uint64_t _submitted = 0;
    std::uint64_t _completed = 0;
    // Last, so that it goes first: libpulse's thread stops before anything its callbacks use.
    PulseConnection _connection;
};

PulseSystemVolume::PulseSystemVolume() = default;

PulseSystemVolume::~PulseSystemVolume()
{
    if (_engine)
        _engine->waitUntilDone(500);
}

void PulseSystemVolume::preload()
{
    (void)pulseLibrary();
}

// Without an Engine no request was ever queued, so there is nothing to wait for.
bool PulseSystemVolume::waitUntilDone(int timeoutMs)
{
    return !_engine || _engine->waitUntilDone(timeoutMs);
}

// A failure is not remembered here: the next call asks pulseLibrary() again and, if that fails
// too, repeats the message.
PulseSystemVolume::Engine *PulseSystemVolume::engine()
{
    if (!_engine) {
        const PulseLibrary *pa = pulseLibrary();
        if (!pa) {
            say("Unable to get default audio device");
            return nullptr;
        }
        _engine = std::make_unique<Engine>(*pa);
    }
    return _engine.get();
}

void PulseSystemVolume::setVolume(float volume, bool unmute)
{
    // The braces fill Request by position: isVolume, volume, unmute, muted.
    if (Engine *e = engine())
        e->submit({true, volume, unmute, false});
}

void PulseSystemVolume::setMuted(bool muted)
{
    if (Engine *e = engine())
        e->submit({false, 0, false, muted});
}

} // namespace listra
