#include "controls/filterfield.h"

#include "controls/plainkeys.h"

#include <QKeyEvent>

namespace listra {

FilterField::FilterField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("filterField"));
    setPlaceholderText(tr("Filter titles"));
    setToolTip(tr("Show only the entries whose title holds this text (Ctrl+F)"));
    // The clear button shows only while there is text; its icon is looked up in the desktop's
    // icon theme, which costs the start of the window several milliseconds, so it is asked for
    // then.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty() && !isClearButtonEnabled())
            setClearButtonEnabled(true);
    });
}

bool FilterField::event(QEvent *event)
{
    return keepPlainKeys(event) || QLineEdit::event(event);
}

void FilterField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        clear();
        emit leaveRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit leaveRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

} // namespace listra
