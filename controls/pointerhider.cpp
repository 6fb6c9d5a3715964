#include "controls/pointerhider.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace listra {

namespace {

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

PointerHider::PointerHider(QWidget &window, QObject *parent)
    : QObject(parent), _window(&window), _mouseTimer(new QTimer(this)), _now(steadyNow)
{
    _lastMove = _now();
    qApp->installEventFilter(this);
    // Armed by each movement, so that a still pointer costs no wakeups once it is hidden.
    _mouseTimer->setSingleShot(true);
    _mouseTimer->setTimerType(Qt::PreciseTimer);
    connect(_mouseTimer, &QTimer::timeout, this, &PointerHider::hideMouse);
}

PointerHider::~PointerHider()
{
    // Otherwise the blank cursor would outlive this object in the whole application.
    showPointer();
}

void PointerHider::setClock(Clock clock)
{
    _now = std::move(clock);
    // Times of two clocks cannot be compared, so the wait starts afresh on the new one.
    _lastMove = _now();
}

bool PointerHider::eventFilter(QObject *watched, QEvent *event)
{
    // Coming back to the window with the keyboard leaves the pointer where it stood.
    if (event->type() == QEvent::WindowActivate && _window && watched == _window.data()) {
        _mouseTimer->start(mouseTimeOut);
        return false;
    }
    // The window system's events reach the window objects whatever the widgets under the
    // pointer track or accept, so movements and drags are taken there.
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window)
        return false;
    const bool main = _window && window == _window->windowHandle();
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Enter:
        moved(main);
        break;
    case QEvent::Leave:
        if (main)
            _overWindow = false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        _dragging = true;
        moved(main);
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        _dragging = false;
        break;
    default:
        break;
    }
    return false;
}

void PointerHider::moved(bool overWindow)
{
    _lastMove = _now();
    _overWindow = overWindow;
    if (overWindow)
        _mouseTimer->start(mouseTimeOut + std::chrono::milliseconds(1));
    showPointer();
}

void PointerHider::hideMouse()
{
    // Away from the window, or with it inactive, the next movement or activation looks again.
    if (_hidden || !_window || !_overWindow || QApplication::activeWindow() != _window->window())
        return;
    if (somethingOpen()) {
        _mouseTimer->start(mouseTimeOut);
        return;
    }
    if (const auto still = _now() - _lastMove; still <= mouseTimeOut) {
        _mouseTimer->start(mouseTimeOut - still + std::chrono::milliseconds(1));
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    _hidden = true;
}

bool PointerHider::somethingOpen() const
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() || _dragging
           || QGuiApplication::mouseButtons() != Qt::NoButton;
}

void PointerHider::showPointer()
{
    if (!_hidden)
        return;
    _hidden = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace listra
