#pragma once

#include "controls/transportcommand.h"

#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QSlider;

namespace listra {

class RateField;
class Transport;

// The listening controls of the main window: an action for every transport command, buttons
// for all but the chapter steps in two rows, and the volume and rate sliders. It keeps no state
// of its own: every button, slider
// and action calls the transport, and the panel shows what the transport tells, so that menu
// shortcuts, the command bar and other inputs that share these actions, or call the transport
// themselves, all do exactly the same thing. Main thread only.
class TransportViewController final : public QWidget {
    Q_OBJECT
public:
    explicit TransportViewController(QWidget *parent = nullptr);
    ~TransportViewController() override;

    // Not owned; the commands do nothing while there is none. The panel shows its state from
    // then on.
    void setTransport(Transport *transport);
    [[nodiscard]] Transport *transport() const { return _transport; }

    [[nodiscard]] QSlider *rateSlider() const { return _rateSlider; }
    [[nodiscard]] QSlider *volumeSlider() const { return _volumeSlider; }
    // The rate as a number, which the user may type.
    [[nodiscard]] RateField *rateText() const { return _rateText; }
    // The volume slider as 0 to 1.
    [[nodiscard]] float volumeSliderValue() const;

    // One action per command, for menus and shortcuts; triggering it runs the command. The
    // panel's buttons show the actions of the commands it has a button for (null: none).
    [[nodiscard]] QAction *action(TransportCommand command) const;
    [[nodiscard]] QAbstractButton *button(TransportCommand command) const;

    // Answers whether an Alt key is held (Faster and Slower then go to normal speed); tests
    // replace it.
    void setAltHeldProbe(std::function<bool()> probe) { _altHeld = std::move(probe); }

signals:
    // The user is done typing a rate: the keyboard belongs to the window again.
    void keysReturned();

private:
    void buildActions();
    void buildLayout();
    void addButton(QHBoxLayout *row, TransportCommand command);
    void trigger(TransportCommand command);
    // Play, Pause, Preview and Loop show the transport's state; a checkable action has
    // already toggled itself when it was triggered, whether or not the state changed.
    void showPlayerState();
    void showLooping();
    void showRate();
    void showVolume();

    Transport *_transport = nullptr;
    QSlider *_rateSlider = nullptr;
    QSlider *_volumeSlider = nullptr;
    RateField *_rateText = nullptr;
    std::map<TransportCommand, QAction *> _actions;
    std::map<TransportCommand, QAbstractButton *> _buttons;
    std::function<bool()> _altHeld;
};

} // namespace listra
