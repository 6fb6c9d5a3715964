#pragma once

#include <QList>
#include <QToolBar>

class QAction;

namespace listra {

class FilterField;

// The bar under the menus: the transport commands the listening needs most, as the very
// actions of the Playback menu, and the field that filters the file list by title.
class CommandBar final : public QToolBar {
    Q_OBJECT
public:
    CommandBar(const QList<QAction *> &commands, QWidget *parent = nullptr);
    ~CommandBar() override;

    [[nodiscard]] FilterField *filterField() const { return _filterField; }
    // The commands it shows, in their order.
    [[nodiscard]] const QList<QAction *> &commands() const { return _commands; }
    // Shows the bar if it is hidden and puts the keyboard in the field, its text selected.
    void focusFilterField();

signals:
    // The text to filter by changed, as the user types (empty: no filter).
    void filterChanged(const QString &text);
    // The user left the field; the keyboard belongs to the window again.
    void keysReturned();

private:
    FilterField *_filterField;
    QList<QAction *> _commands;
};

} // namespace listra
