/*
 * Maps gamepad buttons to the transport panel's press handlers, then has the delegate save the
 * state. Both objects are held by reference and must outlive this one.
 */
#include "app/gamecontrollerset.h"

#include "controls/notifierview.h"
#include "controls/transportdelegate.h"
#include "controls/transportviewcontroller.h"

namespace listra {

void GameControllerSet::controllerPaired()
{
    if (NotifierView *notifier = _delegate.notifierView())
        notifier->flash(QStringLiteral("8bitdoNotifier"));
}

void GameControllerSet::handleButton(GamepadButton button)
{
    // There is no default case, so compilers that check enum switches can point out a button
    // without a command; at run time it would only save the state.
    switch (button) {
    case GamepadButton::b: _panel.playPressed(); break;
    case GamepadButton::a: _panel.back3Pressed(); break;
    case GamepadButton::x: _panel.notePressed(); break;
    case GamepadButton::y: _panel.resetPressed(); break;
    case GamepadButton::leftShoulder: _panel.zeroPressed(); break;
    case GamepadButton::rightShoulder: _panel.pausePressed(); break;
    case GamepadButton::dpadUp: _panel.volumeUpPressed(); break;
    case GamepadButton::dpadDown: _panel.volumeDownPressed(); break;
    case GamepadButton::dpadLeft: _panel.back1Pressed(); break;
    case GamepadButton::dpadRight: _panel.fwd1Pressed(); break;
    }
    _delegate.saveState();
}

} // namespace listra
