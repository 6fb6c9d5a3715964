#include "platform/pulsestreamlatency.h"

#include "platform/pulseconnection.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace listra {

namespace {

// How often the figure is asked for besides the server's own news, while we have a stream.
constexpr long refreshMicroseconds = 100000;
// Without a server, it is looked for again this often.
constexpr long reconnectMicroseconds = 2000000;

} // namespace

// Everything below the constructor runs with the connection's lock held, on libpulse's thread
// but for start().
class PulseStreamLatency::Engine {
public:
    Engine(const PulseLibrary &pa, PulseStreamLatency &owner)
        : _pa(pa), _owner(owner), _processId(std::to_string(::getpid())), _connection(pa, "Listra")
    {
    }

    ~Engine()
    {
        const PulseConnection::Locked locked(_connection);
        if (_timer)
            api()->time_free(_timer);
        _timer = nullptr;
    }

    void start()
    {
        const PulseConnection::Locked locked(_connection);
        _connection.setHandlers([this] { connected(); }, [this](const QString &) { lost(); });
        // Armed only while there is something to ask after: idle, the thread sleeps.
        _timer = api()->time_new(api(), nullptr, &Engine::timerFired, this);
        if (_connection.connect())
            connected();
    }

private:
    pa_mainloop_api *api() const { return _pa.threaded_mainloop_get_api(_connection.loop()); }

    void arm(std::optional<long> microseconds)
    {
        if (!microseconds) {
            api()->time_restart(_timer, nullptr);
            return;
        }
        timeval when{};
        ::gettimeofday(&when, nullptr);
        when.tv_usec += *microseconds;
        when.tv_sec += when.tv_usec / 1000000;
        when.tv_usec %= 1000000;
        api()->time_restart(_timer, &when);
    }

    static void timerFired(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (!self->_connection.context()) {
            // Connecting again: ready or gone, the handlers take it from here.
            if (self->_connection.connect())
                self->connected();
            return;
        }
        // Only a stream of ours needs asking after; a new one is news the server sends.
        if (self->_lastStream.index != PA_INVALID_INDEX && !self->ask())
            self->arm(refreshMicroseconds);
    }

    void connected()
    {
        pa_context *context = _connection.context();
        _pa.context_set_subscribe_callback(context, &Engine::serverChanged, this);
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK
                                                 | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation *operation = _pa.context_subscribe(context, mask, nullptr, nullptr))
            _pa.operation_unref(operation);
        _asking = false;
        ask();
    }

    void lost()
    {
        _asking = false;
        _lastStream = {};
        _owner.publish(std::nullopt);
        arm(reconnectMicroseconds);
    }

    static void serverChanged(pa_context *, pa_subscription_event_type_t, uint32_t, void *userdata)
    {
        static_cast<Engine *>(userdata)->ask();
    }

    // False when no answer is coming.
    bool ask()
    {
        if (_asking)
            return true;
        pa_operation *operation =
            _pa.context_get_sink_input_info_list(_connection.context(), &Engine::sinkInputArrived, this);
        if (!operation)
            return false;
        _pa.operation_unref(operation);
        _asking = true;
        _found = false;
        _latencyMicroseconds = 0;
        _askedAt = Clock::now();
        return true;
    }

    static void sinkInputArrived(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        if (eol == 0 && info) {
            const char *pid = self->_pa.proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            if (pid && self->_processId == pid && !self->_found) {
                self->_found = true;
                self->_latencyMicroseconds = info->sink_usec + info->buffer_usec;
                // The server measured somewhere between the question and this answer.
                self->_measuredAt = self->_askedAt + (Clock::now() - self->_askedAt) / 2;
                self->_stream = {info->index, info->sink};
            }
            return;
        }
        self->_asking = false;
        if (eol > 0)
            self->take();
        else if (self->_lastStream.index != PA_INVALID_INDEX)
            self->arm(refreshMicroseconds);
    }

    void take()
    {
        // A new stream, or ours moved to another device: what was said before no longer holds.
        if (_found && _stream != _lastStream && _lastStream.index != PA_INVALID_INDEX)
            _owner.publish(std::nullopt);
        _lastStream = _found ? _stream : Stream{};
        arm(_found ? std::optional<long>(refreshMicroseconds) : std::nullopt);
        if (!_found) {
            _owner.publish(std::nullopt);
            return;
        }
        // The frame that had that long to wait then has waited the time since as well.
        const double since = std::chrono::duration<double>(Clock::now() - _measuredAt).count();
        _owner.publish(double(_latencyMicroseconds) / 1e6 - since);
    }

    const PulseLibrary &_pa;
    PulseStreamLatency &_owner;
    const std::string _processId;
    pa_time_event *_timer = nullptr;
    bool _asking = false;
    bool _found = false;
    pa_usec_t _latencyMicroseconds = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point _askedAt;
    Clock::time_point _measuredAt;
    struct Stream {
        std::uint32_t index = PA_INVALID_INDEX;
        std::uint32_t sink = PA_INVALID_INDEX;
        friend bool operator==(const Stream &, const Stream &) = default;
    };
    Stream _stream;
    Stream _lastStream;
    // Last, so that it goes first: libpulse's thread stops before anything its callbacks use.
    PulseConnection _connection;
};

PulseStreamLatency::PulseStreamLatency(Listener listener) : _listener(std::move(listener)) {}

PulseStreamLatency::~PulseStreamLatency() = default;

void PulseStreamLatency::start()
{
    if (_engine)
        return;
    const PulseLibrary *pa = pulseLibrary();
    if (!pa)
        return;
    _engine = std::make_unique<Engine>(*pa, *this);
    _engine->start();
}

void PulseStreamLatency::publish(std::optional<double> seconds)
{
    _seconds.store(seconds.value_or(0.0));
    if (_listener)
        _listener(seconds);
}

} // namespace listra
