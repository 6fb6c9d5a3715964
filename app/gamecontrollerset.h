#pragma once

#include "platform/gamepadbutton.h"

namespace listra {

class TransportDelegate;
class TransportViewController;

// Turns the presses of a game controller into the transport panel's commands, so a gamepad
// does exactly what the buttons and keys do; after every press the state file is written.
// Main thread only.
class GameControllerSet final {
public:
    GameControllerSet(TransportViewController &panel, TransportDelegate &delegate)
        : _panel(panel), _delegate(delegate)
    {
    }

    // A controller was connected for the first time: the notifier shows a gamepad.
    void controllerPaired();
    void handleButton(GamepadButton button);

private:
    TransportViewController &_panel;
    TransportDelegate &_delegate;
};

} // namespace listra
