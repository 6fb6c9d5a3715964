#pragma once

#include <QString>

namespace listra {

// Registers the pictures compiled into this library (buttons and notifiers); safe to call
// any number of times.
void ensureControlsResources();

// Resource paths of the pictures.
[[nodiscard]] QString notifierImagePath(const QString &imageName);
[[nodiscard]] QString buttonIconPath(const QString &iconName);

} // namespace listra
