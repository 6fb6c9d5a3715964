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
        // While the field only shows the folder there is nothing to type or move through: the
        // keys are the window's, arrows and Ctrl+arrows included, which a line edit would keep;
        // only copying the folder stays here.
        if (isReadOnly() && !key->matches(QKeySequence::Copy) && !key->matches(QKeySequence::SelectAll)) {
            event->ignore();
            return true;
        }
        // Ctrl combinations (save, quit, …) still reach the window; everything else is text.
        if (!(key->modifiers() & Qt::ControlModifier)) {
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
    emit focusEntered();
}

void InterceptingTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLeft();
}

void InterceptingTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace listra
