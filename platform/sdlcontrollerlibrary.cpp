/*
 * Loads SDL's shared library at run time and fills a table with the functions the game controllers
 * use, so that without SDL only the controllers are lost.
 */
#include "platform/sdlcontrollerlibrary.h"

#include "common/lazylibrary.h"
#include "common/problemlog.h"

namespace listra {

const SdlControllerLibrary *sdlControllerLibrary()
{
    // Runs once, other threads waiting meanwhile, as C++ does for a static local. The result is
    // kept either way: after a failure, later calls return null without trying or reporting again.
    static const SdlControllerLibrary *const loaded = []() -> const SdlControllerLibrary * {
        static LazyLibrary so("libSDL2-2.0.so.0");
        // Static because the returned pointer is used after the lambda has ended.
        static SdlControllerLibrary s{};
        // The chain stops at the first name that cannot be resolved. One missing function refuses
        // the whole table, so callers need not check its members for null.
        const bool complete = so.resolve("SDL_SetHint", s.SetHint) && so.resolve("SDL_GetError", s.GetError)
                              && so.resolve("SDL_InitSubSystem", s.InitSubSystem)
                              && so.resolve("SDL_QuitSubSystem", s.QuitSubSystem)
                              && so.resolve("SDL_PumpEvents", s.PumpEvents) && so.resolve("SDL_PollEvent", s.PollEvent)
                              && so.resolve("SDL_NumJoysticks", s.NumJoysticks)
                              && so.resolve("SDL_IsGameController", s.IsGameController)
                              && so.resolve("SDL_JoystickGetDeviceInstanceID", s.JoystickGetDeviceInstanceID)
                              && so.resolve("SDL_GameControllerOpen", s.GameControllerOpen)
                              && so.resolve("SDL_GameControllerClose", s.GameControllerClose)
                              && so.resolve("SDL_GameControllerGetJoystick", s.GameControllerGetJoystick)
                              && so.resolve("SDL_GameControllerGetSerial", s.GameControllerGetSerial)
                              && so.resolve("SDL_GameControllerPath", s.GameControllerPath)
                              && so.resolve("SDL_JoystickGetGUID", s.JoystickGetGUID)
                              && so.resolve("SDL_JoystickGetGUIDString", s.JoystickGetGUIDString);
        if (complete)
            return &s;
        ProblemLog::report(QStringLiteral("Game controllers are off: %1").arg(QString::fromStdString(so.error())));
        return nullptr;
    }();
    return loaded;
}

} // namespace listra
