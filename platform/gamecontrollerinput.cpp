#include "platform/gamecontrollerinput.h"

#include "common/sdlsubsystemlock.h"
#include "platform/sdlcontrollerlibrary.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace listra {

namespace {

// How often the controllers are read: short enough that a press is taken at once.
constexpr auto pollInterval = std::chrono::milliseconds(15);

std::optional<GamepadButton> buttonOf(Uint8 button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::a;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::b;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::x;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::rightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::dpadRight;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::start;
    default: return std::nullopt;
    }
}

// What stays the same when a controller comes back: its kind (the GUID holds bus, maker,
// product and name), its serial number where it has one, and its device node otherwise.
std::string identityOf(const SdlControllerLibrary &sdl, SDL_GameController *controller)
{
    char guid[64] = {};
    sdl.JoystickGetGUIDString(sdl.JoystickGetGUID(sdl.GameControllerGetJoystick(controller)), guid, sizeof guid);
    std::string identity = guid;
    const char *serial = sdl.GameControllerGetSerial(controller);
    const char *path = sdl.GameControllerPath(controller);
    identity += '|';
    identity += serial && *serial ? serial : (path ? path : "");
    return identity;
}

} // namespace

GameControllerInput::GameControllerInput(QObject *parent) : QObject(parent) {}

GameControllerInput::~GameControllerInput()
{
    {
        const std::lock_guard guard(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void GameControllerInput::start()
{
    if (!_thread.joinable())
        _thread = std::thread([this] { watch(); });
}

void GameControllerInput::watch()
{
    const SdlControllerLibrary *sdl = sdlControllerLibrary();
    if (!sdl)
        return;
    {
        const std::lock_guard guard(sdlSubsystemLock());
        // SDL would otherwise catch SIGINT and SIGTERM for itself.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return;
    }
    std::map<SDL_JoystickID, SDL_GameController *> open;
    std::set<std::string> paired;
    const auto openDevice = [&](int deviceIndex) {
        if (!sdl->IsGameController(deviceIndex) || open.count(sdl->JoystickGetDeviceInstanceID(deviceIndex)))
            return;
        SDL_GameController *controller = sdl->GameControllerOpen(deviceIndex);
        if (!controller)
            return;
        open[sdl->JoystickGetDeviceInstanceID(deviceIndex)] = controller;
        if (paired.insert(identityOf(*sdl, controller)).second)
            emit controllerPaired();
    };
    for (int i = 0; i < sdl->NumJoysticks(); ++i)
        openDevice(i);

    std::unique_lock guard(_mutex);
    while (!_stop) {
        guard.unlock();
        sdl->PumpEvents();
        SDL_Event event;
        while (sdl->PollEvent(&event)) {
            switch (event.type) {
            case SDL_CONTROLLERDEVICEADDED:
                openDevice(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (const auto found = open.find(event.cdevice.which); found != open.end()) {
                    sdl->GameControllerClose(found->second);
                    open.erase(found);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (const std::optional<GamepadButton> button = buttonOf(event.cbutton.button))
                    emit buttonPressed(*button);
                break;
            default:
                break;
            }
        }
        guard.lock();
        _wake.wait_for(guard, pollInterval, [this] { return _stop; });
    }
    guard.unlock();
    for (const auto &[id, controller] : open)
        sdl->GameControllerClose(controller);
    const std::lock_guard lock(sdlSubsystemLock());
    sdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace listra
