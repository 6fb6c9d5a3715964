#include "playback/sdlaudio.h"

#include <dlfcn.h>

#include <string>

namespace listra {

namespace {

struct Loaded {
    SdlAudio api{};
    bool ok = false;
    std::string error;
};

template <typename Function>
bool resolve(void *handle, const char *name, Function &out)
{
    out = reinterpret_cast<Function>(dlsym(handle, name));
    return out != nullptr;
}

Loaded load()
{
    Loaded loaded;
    void *handle = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        loaded.error = dlerror();
        return loaded;
    }
    SdlAudio &a = loaded.api;
    loaded.ok = resolve(handle, "SDL_SetHint", a.SetHint) && resolve(handle, "SDL_InitSubSystem", a.InitSubSystem)
                && resolve(handle, "SDL_QuitSubSystem", a.QuitSubSystem) && resolve(handle, "SDL_GetError", a.GetError)
                && resolve(handle, "SDL_OpenAudioDevice", a.OpenAudioDevice)
                && resolve(handle, "SDL_PauseAudioDevice", a.PauseAudioDevice)
                && resolve(handle, "SDL_CloseAudioDevice", a.CloseAudioDevice)
                && resolve(handle, "SDL_NewAudioStream", a.NewAudioStream)
                && resolve(handle, "SDL_FreeAudioStream", a.FreeAudioStream)
                && resolve(handle, "SDL_AudioStreamAvailable", a.AudioStreamAvailable)
                && resolve(handle, "SDL_AudioStreamGet", a.AudioStreamGet)
                && resolve(handle, "SDL_AudioStreamPut", a.AudioStreamPut)
                && resolve(handle, "SDL_AudioStreamFlush", a.AudioStreamFlush)
                && resolve(handle, "SDL_AudioStreamClear", a.AudioStreamClear);
    if (!loaded.ok) {
        loaded.error = "libSDL2 lacks an audio function this program needs";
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
