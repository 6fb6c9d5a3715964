#pragma once

#include <QLineEdit>

#include <optional>

namespace listra {

// The rate beside its slider, a field to type a rate into: a number from 1 to 90 and Enter (or
// a click elsewhere) sets it; Up and Down step it as in a spin box; Escape leaves it as it was.
// While the field has the keyboard, plain keys are text here instead of the window's one-key
// shortcuts.
class RateField final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int lowestTyped = 1;
    static constexpr int highestTyped = 90;

    explicit RateField(QWidget *parent = nullptr);

    // The rate in force, shown unless the user is typing another one.
    void showRate(int rate);
    // The rate typed, when the text is one.
    [[nodiscard]] std::optional<int> typedRate() const;

signals:
    void rateTyped(int rate);
    void stepRequested(int steps);
    // Enter or Escape: the keys go back to the window.
    void leaveRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyTyped();

    int _shownRate = 0;
};

} // namespace listra
