#pragma once

#include "controls/transportcommand.h"
#include "model/phrase.h"

#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QLineEdit;
class QSlider;

namespace listra {

class TransportDelegate;

// The listening controls of the main window. It keeps no listening state of its own: every
// command acts on the delegate's player, session and displays, so buttons, menu shortcuts and
// other inputs that call these slots all do exactly the same thing. Main thread only.
class TransportViewController final : public QWidget {
    Q_OBJECT
public:
    // The rate slider's value divided by normalRate is the play rate. The range keeps every
    // position within the rates the audio player can play (half to twice normal speed).
    static constexpr int normalRate = 45;
    static constexpr int minimumRate = 23;
    static constexpr int maximumRate = 90;
    static constexpr float volumeStep = 0.05f;

    explicit TransportViewController(QWidget *parent = nullptr);
    ~TransportViewController() override;

    // Not owned; commands do nothing while there is none.
    void setDelegate(TransportDelegate *delegate) { _delegate = delegate; }
    [[nodiscard]] TransportDelegate *delegate() const { return _delegate; }

    // Called once when the main window is set up: the volume slider spans 0 to 1, follows the
    // mouse continuously and shows the delegate's volume.
    void configureControls();

    [[nodiscard]] QSlider *rateSlider() const { return _rateSlider; }
    [[nodiscard]] QSlider *volumeSlider() const { return _volumeSlider; }
    [[nodiscard]] QLineEdit *rateText() const { return _rateText; }

    // The volume slider as 0 to 1. Setting it only moves the slider; use it to show a volume
    // changed elsewhere, so that the change is not taken as a new one from the user.
    [[nodiscard]] float volumeSliderValue() const;
    void setVolumeSliderValue(float volume);

    // One action per command, for menus and shortcuts; triggering it runs the command's slot.
    [[nodiscard]] QAction *action(TransportCommand command) const;
    [[nodiscard]] QAbstractButton *button(TransportCommand command) const;

    // Play, Pause and Preview show which of them is in force: Preview while a preview sounds,
    // Play while recorded listening does, Pause otherwise. The commands show it themselves;
    // call it when the player changed on its own (a file that ended).
    void showPlayerState();

    // Shows whether the loop between marks is on, without turning it on or off.
    void showLooping(bool on);

    // Answers whether an Alt key is held; tests replace it.
    void setAltHeldProbe(std::function<bool()> probe) { _altHeld = std::move(probe); }

public slots:
    void back1Pressed();
    void back3Pressed();
    void fwd1Pressed();
    void notePressed();
    void pausePressed();
    void playPressed();
    void previewPressed();
    void resetPressed();
    void zeroPressed();
    void volumeUpPressed();
    void volumeDownPressed();
    void volumeSliderChanged();
    void rateSliderChanged();
    void fasterButtonPressed();
    void slowerButtonPressed();
    void phraseStartPressed();
    void nextPhrasePressed();
    void loopPressed();

private:
    void buildActions();
    void buildLayout();
    void flash(const QString &imageName);
    void stepTime(double seconds);
    // The phrases, or null after telling the delegate they were awaited.
    const PhraseList *phrasesOrSay();
    void stepVolume(float delta);
    void setRateSliderValue(int value);

    TransportDelegate *_delegate = nullptr;
    QSlider *_rateSlider = nullptr;
    QSlider *_volumeSlider = nullptr;
    QLineEdit *_rateText = nullptr;
    std::map<TransportCommand, QAction *> _actions;
    std::map<TransportCommand, QAbstractButton *> _buttons;
    std::function<bool()> _altHeld;
};

} // namespace listra
