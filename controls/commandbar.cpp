#include "controls/commandbar.h"

#include "controls/filterfield.h"
#include "views/tintedbutton.h"

#include <QAction>
#include <QSizePolicy>

namespace listra {

CommandBar::CommandBar(const QList<QAction *> &commands, QWidget *parent)
    : QToolBar(tr("Command Bar"), parent), _filterField(new FilterField(this))
{
    setObjectName(QStringLiteral("commandBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    for (QAction *command : commands) {
        // The monochrome artwork painted in the palette's colour, as in the transport panel, so
        // that a dark desktop shows light icons.
        auto *button = new TintedButton(this);
        button->setDefaultAction(command);
        button->setAutoRaise(true);
        button->setIconSize(iconSize());
        // A clicked button must not keep the keyboard: Space would press it again.
        button->setFocusPolicy(Qt::NoFocus);
        addWidget(button);
        _commands.append(command);
    }
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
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
