#include "app/interceptingtextfield.h"

#include <QKeyEvent>

namespace listra {

InterceptingTextField::InterceptingTextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

bool InterceptingTextField::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl combinations (save, quit, …) still reach the window; everything else is text.
        // While the field only shows the folder there is nothing to type, and the keys stay
        // the window's.
        if (!isReadOnly() && !(key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void InterceptingTextField::focusInEvent(QFocusEvent *event)
{
    setFrame(true);
    QLineEdit::focusInEvent(event);
}

void InterceptingTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit leaveRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace listra
