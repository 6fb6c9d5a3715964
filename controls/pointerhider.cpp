/*
 * An application-wide event filter and a repeating timer work on shared state. A movement notes
 * the time and whether it was over the watched window, and shows the pointer again; a timer tick
 * blanks the pointer if that state allows it. The blank cursor is an override for the whole
 * application, so _hidden pairs each one set with one restore.
 */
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
    _mouseTimer->setInterval(mouseTimeOut);
    connect(_mouseTimer, &QTimer::timeout, this, &PointerHider::hideMouse);
    _mouseTimer->start();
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
    // The window system's events reach the window objects whatever the widgets under the
    // pointer track or accept, so movements and drags are taken there.
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window)
        return false;
    // Movement over another window of the program arrives with main false, which keeps the pointer
    // visible there.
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
    // Events are only watched, so they still reach their windows.
    return false;
}

void PointerHider::moved(bool overWindow)
{
    _lastMove = _now();
    _overWindow = overWindow;
    showPointer();
}

void PointerHider::hideMouse()
{
    if (_hidden || !_window || !_overWindow || QApplication::activeWindow() != _window->window() || somethingOpen())
        return;
    // A tick at exactly 1000 ms leaves the pointer visible; the next one, about a second later,
    // can hide it.
    if (_now() - _lastMove <= mouseTimeOut)
        return;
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
