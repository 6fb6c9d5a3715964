#pragma once

#include "platform/gamepadbutton.h"

namespace listra {

class SessionController;
class Transport;
class TransportDisplay;

// Turns the presses of a game controller into the transport's commands, so a gamepad does
// exactly what the buttons and keys do; after every press the state file is written.
// Main thread only.
class GameControllerSet final {
public:
    GameControllerSet(Transport &transport, TransportDisplay &display, SessionController &session)
        : _transport(transport), _display(display), _session(session)
    {
    }

    // A controller was connected for the first time: the notifier shows a gamepad.
    void controllerPaired();
    void handleButton(GamepadButton button);

private:
    Transport &_transport;
    TransportDisplay &_display;
    SessionController &_session;
};

} // namespace listra
