#pragma once

#include "platform/pulselibrary.h"

#include <QString>

#include <functional>

namespace listra {

// One connection to the PulseAudio server (PipeWire's pulse server on current desktops), on
// libpulse's own thread: made when first asked for and made again after the server went away.
//
// Everything below the lock runs with the main loop's lock held: on the caller's thread inside
// a Locked scope, or on libpulse's thread, which holds it around every callback (the handlers
// included). Never take the lock on libpulse's thread.
class PulseConnection final {
public:
    PulseConnection(const PulseLibrary &pa, const char *clientName);
    // Disconnects and stops libpulse's thread; no handler runs after it returns.
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    class Locked final {
    public:
        explicit Locked(PulseConnection &connection) : _connection(connection) { _connection.lock(); }
        ~Locked() { _connection.unlock(); }
        Locked(const Locked &) = delete;
        Locked &operator=(const Locked &) = delete;

    private:
        PulseConnection &_connection;
    };

    // Why a connection could not be made or was lost, as libpulse says it.
    using Gone = std::function<void(const QString &reason)>;
    // Lock held. `ready` runs once the connection is up; `gone` when it could not be made or
    // was lost (it is then dropped, and the next connect() starts anew).
    void setHandlers(std::function<void()> ready, Gone gone);
    // Lock held. Starts a connection unless there is one, ready or under way; true when it is
    // ready now. A connection that fails at once has already called `gone` when this returns.
    bool connect();
    // Lock held. Null while there is no connection.
    [[nodiscard]] pa_context *context() const { return _context; }
    [[nodiscard]] pa_threaded_mainloop *loop() const { return _loop; }
    [[nodiscard]] const PulseLibrary &api() const { return _pa; }
    // Lock held. Ends the connection without calling `gone`.
    void drop();

private:
    void lock();
    void unlock();
    void lost();
    static void stateChanged(pa_context *context, void *userdata);

    const PulseLibrary &_pa;
    const char *_clientName;
    pa_threaded_mainloop *_loop;
    pa_context *_context = nullptr;
    std::function<void()> _ready;
    Gone _gone;
};

} // namespace listra
