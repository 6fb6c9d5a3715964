#pragma once

#include <SDL.h>

namespace listra {

// The few SDL calls the output makes, reached through the library loaded when sound is first
// needed: SDL and the sound servers' client libraries it brings would otherwise all load
// before the window can appear.
struct SdlAudio {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

// Null when the library cannot be loaded (the reason is then in sdlAudioError()).
[[nodiscard]] const SdlAudio *sdlAudio();
[[nodiscard]] const char *sdlAudioError();

} // namespace listra
