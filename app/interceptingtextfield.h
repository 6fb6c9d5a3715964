#pragma once

#include <QLineEdit>

namespace listra {

// The note field. It shows a frame while the user edits it, and keeps plain keys for itself so
// that the window's one-key shortcuts (Space, P, Z, …) type text here instead of firing.
class InterceptingTextField final : public QLineEdit {
    Q_OBJECT
public:
    explicit InterceptingTextField(QWidget *parent = nullptr);

signals:
    // Escape: the user gives up what was typed and wants the keys back for the window.
    void cancelRequested();
    // The field got the keyboard.
    void focusEntered();
    // The user moved the keyboard elsewhere in the window (not for a context menu, nor because
    // another window became active: the field has it again when this one comes back).
    void focusLeft();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace listra
