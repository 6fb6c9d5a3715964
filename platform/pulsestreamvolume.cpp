#include "platform/pulsestreamvolume.h"

#include "common/problemlog.h"
#include "platform/pulseconnection.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace listra {

namespace {

// A channel within this of what we set is taken for our own write coming back, not for the
// mixer: finer than any mixer's step, coarser than a server's rounding.
constexpr pa_volume_t sameVolumeReach = PA_VOLUME_NORM / 1000;

bool sameVolume(const pa_cvolume &a, const pa_cvolume &b)
{
    if (a.channels != b.channels)
        return false;
    for (std::uint8_t c = 0; c < a.channels; ++c) {
        const pa_volume_t high = std::max(a.values[c], b.values[c]);
        const pa_volume_t low = std::min(a.values[c], b.values[c]);
        if (high - low > sameVolumeReach)
            return false;
    }
    return true;
}

} // namespace

// Everything below the constructor runs with the connection's lock held: on libpulse's thread, or
// on the caller's after taking it.
class PulseStreamVolume::Engine {
public:
    Engine(const PulseLibrary &pa, PulseStreamVolume &owner)
        : _pa(pa), _owner(owner), _processId(std::to_string(::getpid())), _connection(pa, "Listra")
    {
    }

    void start(std::optional<float> level)
    {
        const PulseConnection::Locked locked(_connection);
        _wanted = level;
        _connection.setHandlers([this] { connected(); }, [this](const QString &reason) { lost(reason); });
        if (_connection.connect())
            connected();
    }

    void setLevel(float level)
    {
        const PulseConnection::Locked locked(_connection);
        _wanted = level;
        markBusy();
        if (_stream != PA_INVALID_INDEX && _writes == 0 && !_looking)
            write(false);
        else if (_stream == PA_INVALID_INDEX && !_connection.context())
            _connection.connect(); // the server may be back; the level waits for our stream
        settle();
    }

    // True when everything asked for has reached the server (or could not) within the time.
    bool waitUntilSettled(std::chrono::milliseconds timeout)
    {
        std::unique_lock guard(_busyMutex);
        return _settledChanged.wait_for(guard, timeout, [this] { return !_busy; });
    }

private:
    void connected()
    {
        pa_context *context = _connection.context();
        _pa.context_set_subscribe_callback(context, &Engine::serverChanged, this);
        if (pa_operation *operation = _pa.context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
            _pa.operation_unref(operation);
        _looking = false;
        _lookAgain = false;
        _writes = 0;
        look();
    }

    void lost(const QString &reason)
    {
        ProblemLog::report(QStringLiteral("The sound server cannot be reached (%1): the volume is Listra's own").arg(reason));
        _looking = false;
        _lookAgain = false;
        _writes = 0;
        if (_stream != PA_INVALID_INDEX) {
            _stream = PA_INVALID_INDEX;
            _owner.publish(std::nullopt);
        }
        settle();
    }

    // The server's news: a sink input came, changed or went. Only ours matters once we have one.
    static void serverChanged(pa_context *, pa_subscription_event_type_t type, std::uint32_t index, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (self->_stream == PA_INVALID_INDEX ? kind == PA_SUBSCRIPTION_EVENT_NEW : index == self->_stream)
            self->look();
    }

    void look()
    {
        if (_looking || _writes > 0) {
            // What the server says while our writes are under way may be a state in between.
            _lookAgain = true;
            return;
        }
        pa_operation *operation = _pa.context_get_sink_input_info_list(_connection.context(), &Engine::sinkInputArrived, this);
        if (!operation)
            return;
        _pa.operation_unref(operation);
        _looking = true;
        _lookAgain = false;
        _found = false;
    }

    static void sinkInputArrived(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (eol == 0 && info) {
            const char *pid = self->_pa.proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            if (!self->_found && pid && self->_processId == pid && info->volume.channels > 0) {
                self->_found = true;
                self->_seen = {info->index, info->volume, info->mute != 0};
            }
            return;
        }
        self->_looking = false;
        if (eol > 0)
            self->take();
        if (self->_lookAgain)
            self->look();
        self->settle();
    }

    void take()
    {
        if (!_found) {
            if (_stream != PA_INVALID_INDEX) {
                _stream = PA_INVALID_INDEX;
                _owner.publish(std::nullopt);
            }
            return;
        }
        const bool appeared = _seen.index != _stream;
        const bool changed = appeared || _seen.muted != _muted || !sameVolume(_seen.volume, _volume);
        _stream = _seen.index;
        _volume = _seen.volume;
        _muted = _seen.muted;
        if (appeared && _wanted) {
            write(true);
            return;
        }
        if (changed)
            _owner.publish(levelNow());
    }

    float levelNow() const
    {
        if (_muted)
            return 0.0f;
        return std::min(1.0f, float(_pa.cvolume_max(&_volume)) / float(PA_VOLUME_NORM));
    }

    // Gives the level asked for to our stream; `announce` tells the listener too (a stream that
    // has just appeared takes a level set before it).
    void write(bool announce)
    {
        const float asked = *_wanted;
        _wanted.reset();
        // Not-a-number fails both comparisons and ends at 0.
        const float level = asked > 1.0f ? 1.0f : std::max(0.0f, asked);
        const bool mute = level < StreamVolume::muteThreshold;
        pa_context *context = _connection.context();
        if (!mute) {
            const auto target = pa_volume_t(std::lround(double(level) * PA_VOLUME_NORM));
            // A stream the mixer raised above full scale stays there at the top of our range.
            if (!(target == PA_VOLUME_NORM && _pa.cvolume_max(&_volume) >= PA_VOLUME_NORM)) {
                pa_cvolume volume = _volume;
                _pa.cvolume_scale(&volume, target);
                sent(_pa.context_set_sink_input_volume(context, _stream, &volume, &Engine::written, this));
                _volume = volume;
            }
        }
        // Raised again, the stream is unmuted after its level is in place, so that nothing sounds
        // at the old level in between.
        if (mute != _muted) {
            sent(_pa.context_set_sink_input_mute(context, _stream, mute ? 1 : 0, &Engine::written, this));
            _muted = mute;
        }
        if (announce)
            _owner.publish(mute ? 0.0f : level);
    }

    void sent(pa_operation *operation)
    {
        if (!operation) {
            writeFailed();
            return;
        }
        _pa.operation_unref(operation);
        ++_writes;
    }

    static void written(pa_context *, int success, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (!success)
            self->writeFailed();
        if (--self->_writes > 0)
            return;
        if (self->_wanted && self->_stream != PA_INVALID_INDEX)
            self->write(false);
        else if (self->_lookAgain)
            self->look();
        self->settle();
    }

    void writeFailed()
    {
        ProblemLog::report(QStringLiteral("The sound server did not take Listra's volume: %1")
                               .arg(QString::fromUtf8(_pa.strerror(_pa.context_errno(_connection.context())))));
        // What the stream really is at comes with the next look.
        _lookAgain = true;
    }

    void markBusy()
    {
        const std::lock_guard guard(_busyMutex);
        _busy = true;
    }

    // Busy while a write is asked for, under way, or waiting for a stream that is being looked for.
    void settle()
    {
        const bool busy = _writes > 0 || (_wanted && (_looking || _stream != PA_INVALID_INDEX));
        {
            const std::lock_guard guard(_busyMutex);
            _busy = busy;
        }
        if (!busy)
            _settledChanged.notify_all();
    }

    const PulseLibrary &_pa;
    PulseStreamVolume &_owner;
    const std::string _processId;

    std::uint32_t _stream = PA_INVALID_INDEX;
    pa_cvolume _volume{};
    bool _muted = false;
    std::optional<float> _wanted;
    int _writes = 0;
    bool _looking = false;
    bool _lookAgain = false;
    bool _found = false;
    struct Seen {
        std::uint32_t index = PA_INVALID_INDEX;
        pa_cvolume volume{};
        bool muted = false;
    };
    Seen _seen;

    std::mutex _busyMutex;
    std::condition_variable _settledChanged;
    bool _busy = false;
    // Last, so that it goes first: libpulse's thread stops before anything its callbacks use.
    PulseConnection _connection;
};

PulseStreamVolume::PulseStreamVolume(Listener listener) : _listener(std::move(listener)) {}

PulseStreamVolume::~PulseStreamVolume()
{
    if (_engine)
        _engine->waitUntilSettled(std::chrono::milliseconds(500));
}

void PulseStreamVolume::start()
{
    if (_engine)
        return;
    const PulseLibrary *pa = pulseLibrary();
    if (!pa)
        return;
    _engine = std::make_unique<Engine>(*pa, *this);
    _engine->start(std::exchange(_levelBeforeStart, std::nullopt));
}

void PulseStreamVolume::setLevel(float level)
{
    if (_engine)
        _engine->setLevel(level);
    else
        _levelBeforeStart = level;
}

void PulseStreamVolume::publish(std::optional<float> level)
{
    if (_listener)
        _listener(level);
}

} // namespace listra
