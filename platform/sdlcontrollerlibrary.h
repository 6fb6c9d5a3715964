#pragma once

#include <SDL.h>

namespace listra {

// The SDL calls the game controllers need, reached through the library loaded once the window is
// up (the same library the audio output loads when sound is first needed).
struct SdlControllerLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_PumpEvents) PumpEvents;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_NumJoysticks) NumJoysticks;
    decltype(&SDL_IsGameController) IsGameController;
    decltype(&SDL_JoystickGetDeviceInstanceID) JoystickGetDeviceInstanceID;
    decltype(&SDL_GameControllerOpen) GameControllerOpen;
    decltype(&SDL_GameControllerClose) GameControllerClose;
    decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick;
    decltype(&SDL_GameControllerGetSerial) GameControllerGetSerial;
    decltype(&SDL_GameControllerPath) GameControllerPath;
    decltype(&SDL_JoystickGetGUID) JoystickGetGUID;
    decltype(&SDL_JoystickGetGUIDString) JoystickGetGUIDString;
};

// Null when SDL cannot be loaded, the reason then in the problem log. The first call loads it;
// any thread may make it.
[[nodiscard]] const SdlControllerLibrary *sdlControllerLibrary();

} // namespace listra
