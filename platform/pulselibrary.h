#pragma once

#include <pulse/pulseaudio.h>

namespace listra {

// The libpulse calls the desktop services make (the volume and the latency of our stream, the
// recording of the listener),
// reached through the library loaded when they first need it: libpulse and the codec libraries
// it brings would otherwise all load before the window can appear.
struct PulseLibrary {
    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait;
    decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_set_state_callback) context_set_state_callback;
    decltype(&pa_context_errno) context_errno;
    decltype(&pa_strerror) strerror;
    decltype(&pa_context_get_sink_input_info_list) context_get_sink_input_info_list;
    decltype(&pa_context_set_sink_input_volume) context_set_sink_input_volume;
    decltype(&pa_context_set_sink_input_mute) context_set_sink_input_mute;
    decltype(&pa_context_subscribe) context_subscribe;
    decltype(&pa_context_set_subscribe_callback) context_set_subscribe_callback;
    decltype(&pa_proplist_gets) proplist_gets;
    decltype(&pa_operation_unref) operation_unref;
    decltype(&pa_cvolume_max) cvolume_max;
    decltype(&pa_cvolume_scale) cvolume_scale;
    decltype(&pa_stream_new) stream_new;
    decltype(&pa_stream_unref) stream_unref;
    decltype(&pa_stream_connect_record) stream_connect_record;
    decltype(&pa_stream_disconnect) stream_disconnect;
    decltype(&pa_stream_get_state) stream_get_state;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback;
    decltype(&pa_stream_set_read_callback) stream_set_read_callback;
    decltype(&pa_stream_peek) stream_peek;
    decltype(&pa_stream_drop) stream_drop;
};

// Null when libpulse cannot be loaded, the reason then in the problem log. The first call loads
// it; any thread may make it.
[[nodiscard]] const PulseLibrary *pulseLibrary();

} // namespace listra
