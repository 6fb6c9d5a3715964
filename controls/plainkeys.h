#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace listra {

// For a text field's event(): while the field has the keyboard, plain keys are its text, not
// the window's one-key shortcuts (Space, P, Z, the arrows); Ctrl and Alt combinations still
// reach the window and its menus. True when the event was a plain key, now kept.
[[nodiscard]] inline bool keepPlainKeys(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    if (static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    event->accept();
    return true;
}

} // namespace listra
