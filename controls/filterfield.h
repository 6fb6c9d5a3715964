#pragma once

#include <QLineEdit>

namespace listra {

// The command bar's search field. While it has the keyboard, plain keys type text here instead
// of running the window's one-key shortcuts; Escape clears it and gives the keys back.
class FilterField final : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterField(QWidget *parent = nullptr);

signals:
    // Escape or Enter: the user is done with the field and wants the keys back for the window.
    void leaveRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace listra
