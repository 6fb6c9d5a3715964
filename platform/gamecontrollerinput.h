#pragma once

#include "platform/gamepadbutton.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace listra {

// Game controllers through SDL's GameController API, watched on a thread of its own: the
// controllers present at start and every one plugged in later. Signals are sent from that thread,
// so receivers on the window's thread get them queued.
//
// A controller is paired the first time it is seen; one that is unplugged and comes back is
// known again (by its kind, serial number and device) and not paired a second time. Without SDL
// it stays silent, the reason in the problem log.
//
// The controllers are read quickly only while one is open. With none, the thread sleeps until
// an input device node comes or goes (then SDL is asked at once, and quickly for a few seconds
// while the device settles), and otherwise asks SDL only every few seconds; the same quick
// seconds follow a controller that went away, since it often comes back at once.
class GameControllerInput final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GameControllerInput)
public:
    explicit GameControllerInput(QObject *parent = nullptr);
    // Stops watching and waits for the thread.
    ~GameControllerInput() override;

    // Loads SDL and starts watching; later calls do nothing. Returns at once.
    void start();

signals:
    void controllerPaired();
    // Sent once when a button goes down; holding it or letting it go sends nothing.
    void buttonPressed(listra::GamepadButton button);

private:
    void watch();

    std::thread _thread;
    int _stopSignal = -1; // an eventfd that ends the thread's waits
    std::atomic<bool> _stop{false};
};

} // namespace listra
