/*
 * Lays out a fixed tool bar: the caller's actions as icon buttons, then a stretching gap, then the
 * filter field. The actions are shared, not copied, so their enabled state shows here too. The
 * field's signals are passed on as the bar's own.
 */
#include "controls/commandbar.h"

#include "controls/filterfield.h"

#include <QAction>
#include <QSizePolicy>
#include <QToolButton>

namespace listra {

CommandBar::CommandBar(const QList<QAction *> &commands, QWidget *parent)
    : QToolBar(tr("Command Bar"), parent), _filterField(new FilterField(this))
{
    setObjectName(QStringLiteral("commandBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    addActions(commands);
    for (QAction *command : commands) {
        // A clicked button must not keep the keyboard: Space would press it again.
        if (QWidget *button = widgetForAction(command))
            button->setFocusPolicy(Qt::NoFocus);
    }
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    // With an m 10 pixels wide the field ranges from 180 to 360 pixels.
    _filterField->setMinimumWidth(_filterField->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 18);
    _filterField->setMaximumWidth(_filterField->minimumWidth() * 2);
    addWidget(_filterField);
    toggleViewAction()->setText(tr("Show Command Bar"));
    toggleViewAction()->setObjectName(QStringLiteral("showCommandBarAction"));

    connect(_filterField, &QLineEdit::textChanged, this, &CommandBar::filterChanged);
    connect(_filterField, &FilterField::leaveRequested, this, &CommandBar::keysReturned);
}

CommandBar::~CommandBar() = default;

void CommandBar::focusFilterField()
{
    // Comes first because a field in a hidden bar cannot take the keyboard. The trigger flips the
    // state, so it must run only when hidden.
    if (isHidden())
        toggleViewAction()->trigger();
    _filterField->setFocus(Qt::ShortcutFocusReason);
    _filterField->selectAll();
}

} // namespace listra
