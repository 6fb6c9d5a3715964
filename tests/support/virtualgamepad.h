#pragma once

// A gamepad as SDL's virtual joysticks make one: its button i is game-controller button i.
// For tests that link SDL themselves and have its game-controller subsystem started.

#include <QTest>

#include <SDL.h>

namespace listra::test {

class VirtualGamepad {
public:
    explicit VirtualGamepad(const char *name)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        _id = SDL_JoystickGetDeviceInstanceID(index);
        _joystick = SDL_JoystickOpen(index);
    }
    ~VirtualGamepad() { unplug(); }
    VirtualGamepad(const VirtualGamepad &) = delete;
    VirtualGamepad &operator=(const VirtualGamepad &) = delete;

    void unplug()
    {
        if (!_joystick)
            return;
        SDL_JoystickClose(_joystick);
        _joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == _id)
                SDL_JoystickDetachVirtual(i);
        }
    }
    void set(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(_joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // A press and its release, a moment apart.
    void press(SDL_GameControllerButton button)
    {
        set(button, true);
        QTest::qWait(60);
        set(button, false);
    }

private:
    SDL_JoystickID _id = -1;
    SDL_Joystick *_joystick = nullptr;
};

} // namespace listra::test
