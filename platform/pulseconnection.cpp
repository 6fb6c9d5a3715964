/*
 * Runs one libpulse context on a threaded main loop and passes its state on to two handlers.
 * connect() only starts the attempt; stateChanged() later calls _ready, or goes through lost(),
 * which drops the context before calling _gone, so that the handler can call connect() again.
 */
#include "platform/pulseconnection.h"

namespace listra {

PulseConnection::PulseConnection(const PulseLibrary &pa, const char *clientName)
    : _pa(pa), _clientName(clientName), _loop(pa.threaded_mainloop_new())
{
    _pa.threaded_mainloop_start(_loop);
}

PulseConnection::~PulseConnection()
{
    lock();
    drop();
    _ready = nullptr;
    _gone = nullptr;
    unlock();
    // Stopping waits for libpulse's thread, which may need the lock to finish, so the lock has to
    // be released first.
    _pa.threaded_mainloop_stop(_loop);
    _pa.threaded_mainloop_free(_loop);
}

void PulseConnection::lock()
{
    _pa.threaded_mainloop_lock(_loop);
}

void PulseConnection::unlock()
{
    _pa.threaded_mainloop_unlock(_loop);
}

void PulseConnection::setHandlers(std::function<void()> ready, Gone gone)
{
    _ready = std::move(ready);
    _gone = std::move(gone);
}

bool PulseConnection::connect()
{
    // A context still on its way gives false; _ready tells when it is up.
    if (_context)
        return _pa.context_get_state(_context) == PA_CONTEXT_READY;
    _context = _pa.context_new(_pa.threaded_mainloop_get_api(_loop), _clientName);
    if (!_context) {
        lost();
        return false;
    }
    _pa.context_set_state_callback(_context, &PulseConnection::stateChanged, this);
    // Honours PULSE_SERVER; never starts a server of its own. A refusal may already have come
    // through the state callback, which then dropped the context.
    if (_pa.context_connect(_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && _context)
        lost();
    return false;
}

void PulseConnection::drop()
{
    if (!_context)
        return;
    // Detached first, since disconnecting ends in the TERMINATED state, which would come back
    // through stateChanged() to lost().
    _pa.context_set_state_callback(_context, nullptr, nullptr);
    _pa.context_disconnect(_context);
    _pa.context_unref(_context);
    _context = nullptr;
}

void PulseConnection::lost()
{
    // Read before drop(), because the error number belongs to the context.
    const QString reason = _context ? QString::fromUtf8(_pa.strerror(_pa.context_errno(_context)))
                                    : QStringLiteral("libpulse could not make a connection");
    drop();
    if (_gone)
        _gone(reason);
}

void PulseConnection::stateChanged(pa_context *context, void *userdata)
{
    auto *self = static_cast<PulseConnection *>(userdata);
    switch (self->_pa.context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (self->_ready)
            self->_ready();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->lost();
        break;
    default:
        break;
    }
}

} // namespace listra
