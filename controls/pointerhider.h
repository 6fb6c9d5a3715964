#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QTimer;
class QWidget;

namespace listra {

// Hides the mouse pointer while the user listens without touching the mouse: when the pointer
// has stood still over the window for more than a second and the window is active, it is
// blanked until it moves again. It stays visible while a menu, a dialog or a drag
// is open, or a button is held. Movements are seen through an application event filter; the
// desktop offers no idle time of the pointer that works on X11 and Wayland alike.
class PointerHider final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds mouseTimeOut{1000};

    explicit PointerHider(QWidget &window, QObject *parent = nullptr);
    ~PointerHider() override;

    // Where the time comes from (a monotonic clock by default); tests replace it.
    void setClock(Clock clock);

    // The timer's action, a second after the last movement (or the window's activation).
    void hideMouse();
    [[nodiscard]] bool pointerHidden() const { return _hidden; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moved(bool overWindow);
    void showPointer();
    [[nodiscard]] bool somethingOpen() const;

    QPointer<QWidget> _window;
    QTimer *_mouseTimer;
    Clock _now;
    std::chrono::milliseconds _lastMove{};
    bool _overWindow = false;
    bool _dragging = false;
    bool _hidden = false;
};

} // namespace listra
