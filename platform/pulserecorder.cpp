#include "platform/pulserecorder.h"

#include "platform/pulseconnection.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace listra {

namespace {

// Small pieces, so that what was said just before the stop is not left in the server.
constexpr std::uint32_t fragmentBytes = PulseRecorder::sampleRate / 50 * PulseRecorder::channels * sizeof(float);
constexpr std::size_t maximumSamples = std::size_t(PulseRecorder::maximumSeconds) * PulseRecorder::sampleRate
                                       * PulseRecorder::channels;

} // namespace

// Everything below the constructor runs with the connection's lock held, on libpulse's thread
// but for the calls from the recorder.
class PulseRecorder::Engine {
public:
    Engine(const PulseLibrary &pa, PulseRecorder &owner) : _pa(pa), _owner(&owner), _connection(pa, "Listra") {}

    ~Engine()
    {
        const PulseConnection::Locked locked(_connection);
        closeStream();
    }

    void start()
    {
        const PulseConnection::Locked locked(_connection);
        closeStream();
        _samples.clear();
        _wanted = true;
        _connection.setHandlers([this] { openStream(); }, [this](const QString &reason) { fail(reason); });
        if (_connection.connect())
            openStream();
    }

    std::vector<float> stop(double elapsedSeconds)
    {
        const PulseConnection::Locked locked(_connection);
        _wanted = false;
        closeStream();
        // A source may hand over more at once than the time it was recorded (a whole buffer
        // made ahead): the recording is never longer than that time, and ends with what came last.
        const auto longest = std::size_t(std::max(0.0, elapsedSeconds) * sampleRate) * channels;
        if (_samples.size() > longest)
            _samples.erase(_samples.begin(), _samples.end() - std::ptrdiff_t(longest));
        return std::move(_samples);
    }

private:
    void openStream()
    {
        if (!_wanted || _stream)
            return;
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, std::uint32_t(sampleRate), std::uint8_t(channels)};
        _stream = _pa.stream_new(_connection.context(), "Repetition", &spec, nullptr);
        if (!_stream) {
            failFromContext();
            return;
        }
        _pa.stream_set_state_callback(_stream, &Engine::streamChanged, this);
        _pa.stream_set_read_callback(_stream, &Engine::readable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = fragmentBytes;
        // The default input: nullptr lets the server choose, as the desktop's sound settings say.
        if (_pa.stream_connect_record(_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
            failFromContext();
    }

    void closeStream()
    {
        if (!_stream)
            return;
        _pa.stream_set_state_callback(_stream, nullptr, nullptr);
        _pa.stream_set_read_callback(_stream, nullptr, nullptr);
        if (_pa.stream_get_state(_stream) != PA_STREAM_UNCONNECTED)
            _pa.stream_disconnect(_stream);
        _pa.stream_unref(_stream);
        _stream = nullptr;
    }

    static void streamChanged(pa_stream *stream, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        const pa_stream_state_t state = self->_pa.stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            self->failFromContext();
    }

    static void readable(pa_stream *stream, std::size_t, void *userdata)
    {
        auto *self = static_cast<Engine *>(userdata);
        const void *data = nullptr;
        std::size_t bytes = 0;
        while (self->_pa.stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            // A hole in the recording is silence; data is null then.
            const std::size_t count = bytes / sizeof(float);
            const std::size_t room = maximumSamples - std::min(maximumSamples, self->_samples.size());
            const std::size_t kept = std::min(count, room);
            const std::size_t at = self->_samples.size();
            self->_samples.resize(at + kept, 0.0f);
            if (data && kept > 0)
                std::memcpy(self->_samples.data() + at, data, kept * sizeof(float));
            self->_pa.stream_drop(stream);
        }
    }

    void failFromContext()
    {
        pa_context *context = _connection.context();
        const int code = context ? _pa.context_errno(context) : PA_ERR_CONNECTIONREFUSED;
        fail(QString::fromUtf8(_pa.strerror(code)));
    }

    void fail(const QString &reason)
    {
        const bool wanted = std::exchange(_wanted, false);
        closeStream();
        if (!wanted)
            return;
        // Heard on libpulse's thread; the recorder tells it on its own.
        QMetaObject::invokeMethod(
            _owner,
            [owner = _owner, reason] {
                if (owner)
                    emit owner->failed(reason);
            },
            Qt::QueuedConnection);
    }

    const PulseLibrary &_pa;
    QPointer<PulseRecorder> _owner;
    pa_stream *_stream = nullptr;
    bool _wanted = false;
    std::vector<float> _samples;
    // Last, so that it goes first: libpulse's thread stops before anything its callbacks use.
    PulseConnection _connection;
};

PulseRecorder::PulseRecorder(QObject *parent) : QObject(parent) {}

PulseRecorder::~PulseRecorder() = default;

void PulseRecorder::start()
{
    if (!_engine) {
        const PulseLibrary *pa = pulseLibrary();
        if (!pa) {
            QMetaObject::invokeMethod(
                this, [this] { emit failed(tr("the sound server's library (libpulse) cannot be loaded")); },
                Qt::QueuedConnection);
            return;
        }
        _engine = std::make_unique<Engine>(*pa, *this);
    }
    _engine->start();
    _recording = true;
    _started.start();
}

std::vector<float> PulseRecorder::stop()
{
    if (!_engine || !_recording)
        return {};
    _recording = false;
    return _engine->stop(double(_started.nsecsElapsed()) / 1e9);
}

} // namespace listra
