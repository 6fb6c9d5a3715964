#include "controls/ratefield.h"

#include "controls/plainkeys.h"

#include <QIntValidator>
#include <QKeyEvent>

namespace listra {

RateField::RateField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("rateField"));
    setValidator(new QIntValidator(lowestTyped, highestTyped, this));
    setAlignment(Qt::AlignCenter);
    // A click puts the caret here; Tab keeps going between the list and the note and filter
    // fields, whose plain keys the window needs less.
    setFocusPolicy(Qt::ClickFocus);
}

void RateField::showRate(int rate)
{
    _shownRate = rate;
    if (!hasFocus() || !isModified())
        setText(QString::number(rate));
}

std::optional<int> RateField::typedRate() const
{
    bool ok = false;
    const int rate = text().toInt(&ok);
    if (!ok || rate < lowestTyped || rate > highestTyped)
        return std::nullopt;
    return rate;
}

bool RateField::event(QEvent *event)
{
    return keepPlainKeys(event) || QLineEdit::event(event);
}

void RateField::applyTyped()
{
    if (isModified()) {
        setModified(false);
        if (const std::optional<int> rate = typedRate())
            emit rateTyped(*rate);
    }
    // Whatever was typed, the field shows the rate in force: a rate below the slowest the
    // player plays is set to that one.
    setText(QString::number(_shownRate));
}

void RateField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        applyTyped();
        emit leaveRequested();
        return;
    case Qt::Key_Escape:
        setModified(false);
        setText(QString::number(_shownRate));
        emit leaveRequested();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        setModified(false);
        emit stepRequested(event->key() == Qt::Key_Up ? 1 : -1);
        selectAll();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void RateField::focusOutEvent(QFocusEvent *event)
{
    // A click elsewhere confirms what was typed, as in a spin box; a menu or another window
    // taking the keyboard for a moment does not.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        applyTyped();
    QLineEdit::focusOutEvent(event);
}

} // namespace listra
