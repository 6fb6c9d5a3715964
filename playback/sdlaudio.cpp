/*
 * Loads SDL on the first request and hands out either a table of its functions or the reason there
 * is none. Both public functions go through one static result, so loading is tried once and a
 * failure is kept for the life of the process.
 */
#include "playback/sdlaudio.h"

#include "common/lazylibrary.h"

#include <string>

namespace listra {

namespace {

struct Loaded {
    SdlAudio api{};
    bool ok = false;
    std::string error;
};

Loaded load()
{
    Loaded loaded;
    // Static, because the function pointers taken from it are used long after this call returns.
    static LazyLibrary so("libSDL2-2.0.so.0");
    SdlAudio &a = loaded.api;
    // The chain stops at the first name that fails, so the table may be handed out only when ok is
    // true.
    loaded.ok = so.resolve("SDL_SetHint", a.SetHint) && so.resolve("SDL_InitSubSystem", a.InitSubSystem)
                && so.resolve("SDL_QuitSubSystem", a.QuitSubSystem) && so.resolve("SDL_GetError", a.GetError)
                && so.resolve("SDL_OpenAudioDevice", a.OpenAudioDevice)
                && so.resolve("SDL_PauseAudioDevice", a.PauseAudioDevice)
                && so.resolve("SDL_CloseAudioDevice", a.CloseAudioDevice);
    if (!loaded.ok) {
        loaded.error = so.isLoaded() ? "libSDL2 lacks an audio function this program needs" : so.error();
        return loaded;
    }
    // SDL would otherwise catch SIGINT and SIGTERM for itself, and the program would no longer
    // end when asked to.
    a.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return loaded;
}

const Loaded &loaded()
{
    static const Loaded library = load();
    return library;
}

} // namespace

const SdlAudio *sdlAudio()
{
    return loaded().ok ? &loaded().api : nullptr;
}

const char *sdlAudioError()
{
    return loaded().error.c_str();
}

} // namespace listra
