#pragma once

namespace listra {

// The gamepad buttons that drive listening, named by their place on a standard pad (A at the
// bottom of the four face buttons, Y at the top).
enum class GamepadButton {
    a,
    b,
    x,
    y,
    leftShoulder,
    rightShoulder,
    dpadUp,
    dpadDown,
    dpadLeft,
    dpadRight,
    start,
};

} // namespace listra
