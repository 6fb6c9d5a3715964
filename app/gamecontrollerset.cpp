/*
 * Turns gamepad buttons into transport commands: handleButton looks the button up in commandFor,
 * runs the result on the transport and then has the session save its state. Pairing a controller
 * only flashes the display.
 */
#include "app/gamecontrollerset.h"

#include "app/sessioncontroller.h"
#include "controls/transport.h"
#include "controls/transportdisplay.h"

#include <optional>

namespace listra {

namespace {

std::optional<TransportCommand> commandFor(GamepadButton button)
{
    // Without a default case, compilers can warn when a new button is missing here.
    switch (button) {
    case GamepadButton::b: return TransportCommand::play;
    case GamepadButton::a: return TransportCommand::back3;
    case GamepadButton::x: return TransportCommand::note;
    case GamepadButton::y: return TransportCommand::reset;
    case GamepadButton::leftShoulder: return TransportCommand::zero;
    case GamepadButton::rightShoulder: return TransportCommand::pause;
    case GamepadButton::dpadUp: return TransportCommand::volumeUp;
    case GamepadButton::dpadDown: return TransportCommand::volumeDown;
    case GamepadButton::dpadLeft: return TransportCommand::back1;
    case GamepadButton::dpadRight: return TransportCommand::fwd1;
    case GamepadButton::start: return TransportCommand::drill;
    }
    // Reached only by a value outside the cases above; handleButton then runs no command.
    return std::nullopt;
}

} // namespace

void GameControllerSet::controllerPaired()
{
    _display.flash(QStringLiteral("8bitdoNotifier"));
}

void GameControllerSet::handleButton(GamepadButton button)
{
    if (const std::optional<TransportCommand> command = commandFor(button))
        _transport.run(*command);
    // Follows the command so that its effect can be saved too.
    _session.saveState();
}

} // namespace listra
