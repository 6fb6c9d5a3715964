/*
 * Looks up libpulse's functions by name at run time and hands them out as one table of pointers.
 * pulseLibrary() does the work on its first call and gives the same answer from then on: the
 * complete table, or null when anything was missing. Callers therefore test one pointer instead of
 * each function.
 */
#include "platform/pulselibrary.h"

#include "common/lazylibrary.h"
#include "common/problemlog.h"

namespace listra {

namespace {

bool resolveAll(LazyLibrary &so, PulseLibrary &p)
{
    // The chain stops at the first name that cannot be resolved and leaves the later members null,
    // so after a false result the table must not be used. A function added to PulseLibrary needs
    // its line here too: without one its pointer stays null while the table still counts as
    // complete.
    return so.resolve("pa_threaded_mainloop_new", p.threaded_mainloop_new)
           && so.resolve("pa_threaded_mainloop_free", p.threaded_mainloop_free)
           && so.resolve("pa_threaded_mainloop_start", p.threaded_mainloop_start)
           && so.resolve("pa_threaded_mainloop_stop", p.threaded_mainloop_stop)
           && so.resolve("pa_threaded_mainloop_lock", p.threaded_mainloop_lock)
           && so.resolve("pa_threaded_mainloop_unlock", p.threaded_mainloop_unlock)
           && so.resolve("pa_threaded_mainloop_wait", p.threaded_mainloop_wait)
           && so.resolve("pa_threaded_mainloop_signal", p.threaded_mainloop_signal)
           && so.resolve("pa_threaded_mainloop_get_api", p.threaded_mainloop_get_api)
           && so.resolve("pa_context_new", p.context_new) && so.resolve("pa_context_unref", p.context_unref)
           && so.resolve("pa_context_connect", p.context_connect)
           && so.resolve("pa_context_disconnect", p.context_disconnect)
           && so.resolve("pa_context_get_state", p.context_get_state)
           && so.resolve("pa_context_set_state_callback", p.context_set_state_callback)
           && so.resolve("pa_context_errno", p.context_errno) && so.resolve("pa_strerror", p.strerror)
           && so.resolve("pa_context_get_sink_input_info_list", p.context_get_sink_input_info_list)
           && so.resolve("pa_context_set_sink_input_volume", p.context_set_sink_input_volume)
           && so.resolve("pa_context_set_sink_input_mute", p.context_set_sink_input_mute)
           && so.resolve("pa_context_subscribe", p.context_subscribe)
           && so.resolve("pa_context_set_subscribe_callback", p.context_set_subscribe_callback)
           && so.resolve("pa_proplist_gets", p.proplist_gets)
           && so.resolve("pa_operation_unref", p.operation_unref) && so.resolve("pa_cvolume_max", p.cvolume_max)
           && so.resolve("pa_cvolume_scale", p.cvolume_scale) && so.resolve("pa_stream_new", p.stream_new)
           && so.resolve("pa_stream_unref", p.stream_unref)
           && so.resolve("pa_stream_connect_record", p.stream_connect_record)
           && so.resolve("pa_stream_disconnect", p.stream_disconnect)
           && so.resolve("pa_stream_get_state", p.stream_get_state)
           && so.resolve("pa_stream_set_state_callback", p.stream_set_state_callback)
           && so.resolve("pa_stream_set_read_callback", p.stream_set_read_callback)
           && so.resolve("pa_stream_peek", p.stream_peek) && so.resolve("pa_stream_drop", p.stream_drop);
}

} // namespace

const PulseLibrary *pulseLibrary()
{
    // The initialiser of a local static runs once, even when several threads call at the same
    // time. A failure is kept as well: null stays the answer until the process ends, and the
    // problem is reported once.
    static const PulseLibrary *const loaded = []() -> const PulseLibrary * {
        // Static because the pointers in the table lead into this library, which has to stay
        // loaded as long as they are used.
        static LazyLibrary so("libpulse.so.0");
        static PulseLibrary api{};
        if (resolveAll(so, api))
            return &api;
        ProblemLog::report(QStringLiteral("The sound server cannot be reached: %1").arg(QString::fromStdString(so.error())));
        return nullptr;
    }();
    return loaded;
}

} // namespace listra
