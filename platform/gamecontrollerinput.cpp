#include "platform/gamecontrollerinput.h"

#include "common/problemlog.h"
#include "common/sdlsubsystemlock.h"
#include "platform/sdlcontrollerlibrary.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace listra {

namespace {

using Clock = std::chrono::steady_clock;

// How often the controllers are read while one is open: short enough that a press is taken at
// once.
constexpr auto pollInterval = std::chrono::milliseconds(15);
// How long the quick reading goes on after an input device came or went: SDL learns of a new
// device from udev, a moment after its node appears.
constexpr auto settlingTime = std::chrono::seconds(3);
// With no controller open and nothing changing, how often SDL is asked all the same (for the
// devices that come without a node under /dev/input).
constexpr auto idleInterval = std::chrono::seconds(5);

// The input device nodes coming and going, through inotify on /dev/input; never ready where
// there is no such folder.
class InputNodeWatch {
public:
    InputNodeWatch() : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (_fd >= 0 && ::inotify_add_watch(_fd, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) < 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~InputNodeWatch()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    InputNodeWatch(const InputNodeWatch &) = delete;
    InputNodeWatch &operator=(const InputNodeWatch &) = delete;

    [[nodiscard]] int fd() const { return _fd; }
    void drain() const
    {
        alignas(inotify_event) char buffer[4096];
        while (::read(_fd, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int _fd;
};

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
    // An empty serial counts as none. A controller without one is known by its path, so if it
    // returns under another path it is paired again.
    identity += serial && *serial ? serial : (path ? path : "");
    return identity;
}

} // namespace

GameControllerInput::GameControllerInput(QObject *parent)
    : QObject(parent), _stopSignal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

GameControllerInput::~GameControllerInput()
{
    _stop = true;
    if (_stopSignal >= 0) {
        const eventfd_t one = 1;
        (void)::write(_stopSignal, &one, sizeof one);
    }
    if (_thread.joinable())
        _thread.join();
    if (_stopSignal >= 0)
        ::close(_stopSignal);
}

void GameControllerInput::start()
{
    if (_thread.joinable())
        return;
    if (_stopSignal < 0) {
        ProblemLog::report(QStringLiteral("Game controllers are off: no event descriptor for their thread"));
        return;
    }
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
        if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            ProblemLog::report(QStringLiteral("Game controllers are off: %1").arg(QString::fromUtf8(sdl->GetError())));
            return;
        }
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

    const InputNodeWatch nodes;
    Clock::time_point settlingUntil;
    while (!_stop) {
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
                settlingUntil = Clock::now() + settlingTime;
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (const std::optional<GamepadButton> button = buttonOf(event.cbutton.button))
                    emit buttonPressed(*button);
                break;
            default:
                break;
            }
        }
        const bool quick = !open.empty() || Clock::now() < settlingUntil;
        // A watch that could not be made has no descriptor, which poll passes over.
        pollfd waits[] = {{_stopSignal, POLLIN, 0}, {nodes.fd(), POLLIN, 0}};
        const auto interval = quick ? std::chrono::milliseconds(pollInterval) : std::chrono::milliseconds(idleInterval);
        if (::poll(waits, 2, int(interval.count())) > 0 && (waits[1].revents & POLLIN)) {
            nodes.drain();
            settlingUntil = Clock::now() + settlingTime;
        }
    }
    for (const auto &[id, controller] : open)
        sdl->GameControllerClose(controller);
    const std::lock_guard lock(sdlSubsystemLock());
    sdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace listra
