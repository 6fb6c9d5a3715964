/*
 * Builds the two-row control panel and turns presses and slider moves into calls on the delegate.
 * A press travels from a button to the QAction it shares with menus, and from there to the slot
 * that slotFor names. The slots check for a delegate before using it; the helpers flash, stepTime
 * and phrasesOrSay rely on that check and must not be called without one. Code that moves a slider
 * or sets a check mark does so without triggering the matching command, so showing a state does
 * not change it.
 */
#include "controls/transportviewcontroller.h"

#include "controls/controlsresources.h"
#include "controls/notifierview.h"
#include "controls/transportdelegate.h"
#include "model/marknavigation.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "playback/audioplayer.h"
#include "playback/playermanager.h"
#include "playback/resttimer.h"
#include "views/tintedbutton.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// The volume slider works in thousandths.
constexpr int volumeSliderSteps = 1000;
// Play jumps to the end of a file that is already playing when less than this remains.
constexpr double finishThresholdSeconds = 10.0;

// The whole numbers on the slider decide its ends: 23 / 45 is about 0.511, while 22 / 45 would be
// about 0.489 and fall below half speed.
static_assert(float(TransportViewController::minimumRate) / TransportViewController::normalRate
              >= AudioPlayer::minimumRate);
// At the upper end 90 / 45 is exactly 2.0.
static_assert(float(TransportViewController::maximumRate) / TransportViewController::normalRate
              <= AudioPlayer::maximumRate);

using Slot = void (TransportViewController::*)();

// The switch has no default, so a compiler can warn when a new command lacks a case. The null
// return is reached only by a value without a case.
Slot slotFor(TransportCommand command)
{
    switch (command) {
    case TransportCommand::back1: return &TransportViewController::back1Pressed;
    case TransportCommand::back3: return &TransportViewController::back3Pressed;
    case TransportCommand::fwd1: return &TransportViewController::fwd1Pressed;
    case TransportCommand::note: return &TransportViewController::notePressed;
    case TransportCommand::pause: return &TransportViewController::pausePressed;
    case TransportCommand::play: return &TransportViewController::playPressed;
    case TransportCommand::preview: return &TransportViewController::previewPressed;
    case TransportCommand::reset: return &TransportViewController::resetPressed;
    case TransportCommand::zero: return &TransportViewController::zeroPressed;
    case TransportCommand::volumeUp: return &TransportViewController::volumeUpPressed;
    case TransportCommand::volumeDown: return &TransportViewController::volumeDownPressed;
    case TransportCommand::slower: return &TransportViewController::slowerButtonPressed;
    case TransportCommand::faster: return &TransportViewController::fasterButtonPressed;
    case TransportCommand::phraseStart: return &TransportViewController::phraseStartPressed;
    case TransportCommand::nextPhrase: return &TransportViewController::nextPhrasePressed;
    case TransportCommand::loop: return &TransportViewController::loopPressed;
    }
    return nullptr;
}

} // namespace

// Order matters: the sliders and the rate text exist before buildLayout places them, and
// buildActions fills both maps before buildLayout and showPlayerState read them. The Alt probe
// asks for the keys held at the moment of the press.
TransportViewController::TransportViewController(QWidget *parent)
    : QWidget(parent),
      _altHeld([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); })
{
    ensureControlsResources();
    _rateSlider = new QSlider(Qt::Horizontal, this);
    _rateSlider->setRange(minimumRate, maximumRate);
    _rateSlider->setValue(normalRate);
    _rateSlider->setToolTip(tr("Rate"));
    _volumeSlider = new QSlider(Qt::Horizontal, this);
    _volumeSlider->setRange(0, volumeSliderSteps);
    _volumeSlider->setToolTip(tr("Volume"));
    // A clicked control must not keep the keyboard: the window's keys (Space, the arrows) act
    // on the listening wherever the pointer was last.
    for (QSlider *slider : {_rateSlider, _volumeSlider})
        slider->setFocusPolicy(Qt::NoFocus);
    _rateText = new QLineEdit(QString::number(normalRate), this);
    _rateText->setReadOnly(true);
    _rateText->setAlignment(Qt::AlignCenter);
    _rateText->setFocusPolicy(Qt::NoFocus);
    _rateText->setToolTip(tr("The speed: 45 is normal, 90 twice as fast"));
    _rateText->setFixedWidth(_rateText->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);

    // Connected only after the ranges and the first rate are set, so setting them up runs no
    // handler.
    connect(_rateSlider, &QSlider::valueChanged, this, &TransportViewController::rateSliderChanged);
    connect(_volumeSlider, &QSlider::valueChanged, this, &TransportViewController::volumeSliderChanged);

    buildActions();
    buildLayout();
    showPlayerState();
}

// Widgets and actions are children of this widget and Qt deletes them; the maps hold plain
// pointers.
TransportViewController::~TransportViewController() = default;

void TransportViewController::buildActions()
{
    for (TransportCommand command : allTransportCommands) {
        auto *action = new QAction(QIcon(buttonIconPath(transportCommandIconName(command))),
                                   transportCommandName(command), this);
        action->setToolTip(transportCommandName(command));
        // Play, pause and preview are kept exclusive by showPlayerState; loop is checked
        // independently of them.
        action->setCheckable(command == TransportCommand::play || command == TransportCommand::pause
                             || command == TransportCommand::preview || command == TransportCommand::loop);
        // The triggered signal comes from a user's press or from trigger(), not from setChecked().
        // That lets showPlayerState and showLooping set check marks without running a command;
        // toggled would run it.
        connect(action, &QAction::triggered, this, slotFor(command));
        _actions[command] = action;

        auto *button = new TintedButton(this);
        // The default action gives the button its icon, tooltip and check mark, so changing the
        // action updates the button too.
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setFocusPolicy(Qt::NoFocus);
        _buttons[command] = button;
    }
}

// A new command gets its button in buildActions but must also be added to a row here; otherwise
// the button sits unplaced in the panel's corner.
void TransportViewController::buildLayout()
{
    auto *transport = new QHBoxLayout;
    for (TransportCommand command : {TransportCommand::back3, TransportCommand::back1, TransportCommand::pause,
                                     TransportCommand::play, TransportCommand::fwd1, TransportCommand::preview}) {
        transport->addWidget(_buttons[command]);
    }
    transport->addSpacing(12);
    for (TransportCommand command :
         {TransportCommand::reset, TransportCommand::zero, TransportCommand::loop, TransportCommand::note})
        transport->addWidget(_buttons[command]);
    transport->addStretch();

    // The phrase steps start the second row: the first one sets how narrow the window may be.
    auto *levels = new QHBoxLayout;
    levels->addWidget(_buttons[TransportCommand::phraseStart]);
    levels->addWidget(_buttons[TransportCommand::nextPhrase]);
    levels->addSpacing(12);
    levels->addWidget(_buttons[TransportCommand::volumeDown]);
    // Both sliders have stretch 1 and so share the row's spare width equally.
    levels->addWidget(_volumeSlider, 1);
    levels->addWidget(_buttons[TransportCommand::volumeUp]);
    levels->addSpacing(12);
    levels->addWidget(_buttons[TransportCommand::slower]);
    levels->addWidget(_rateSlider, 1);
    levels->addWidget(_rateText);
    levels->addWidget(_buttons[TransportCommand::faster]);

    // Buttons close together: the panel sets how narrow the window may become.
    for (QHBoxLayout *row : {transport, levels})
        row->setSpacing(2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(transport);
    column->addLayout(levels);
}

void TransportViewController::configureControls()
{
    _volumeSlider->setRange(0, volumeSliderSteps);
    _volumeSlider->setTracking(true);
    // Without a delegate the slider keeps its value; a delegate set later is not shown until this
    // runs again.
    if (_delegate)
        setVolumeSliderValue(_delegate->volume());
}

QAction *TransportViewController::action(TransportCommand command) const
{
    // Looked up with find, since [] would insert a null entry for an unknown command.
    const auto found = _actions.find(command);
    return found == _actions.end() ? nullptr : found->second;
}

QAbstractButton *TransportViewController::button(TransportCommand command) const
{
    const auto found = _buttons.find(command);
    return found == _buttons.end() ? nullptr : found->second;
}

float TransportViewController::volumeSliderValue() const
{
    return float(_volumeSlider->value()) / float(volumeSliderSteps);
}

// With signals on, the move would run volumeSliderChanged and store the rounded position back: a
// volume of 0.3336 shows as step 334 and would return as 0.334.
void TransportViewController::setVolumeSliderValue(float volume)
{
    const QSignalBlocker blocker(_volumeSlider);
    // NaN is caught first because clamp would let it through and lround has no usable result for
    // it.
    const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    _volumeSlider->setValue(int(std::lround(clamped * volumeSliderSteps)));
}

// Pause is the fallback for a missing delegate as well as for a player that is not playing.
void TransportViewController::showPlayerState()
{
    TransportCommand inForce = TransportCommand::pause;
    if (_delegate && _delegate->player().isPlaying())
        inForce = _delegate->player().previewing() ? TransportCommand::preview : TransportCommand::play;
    // A checkable action has already toggled itself when it was triggered; this sets all three.
    for (TransportCommand command : {TransportCommand::play, TransportCommand::pause, TransportCommand::preview})
        _actions[command]->setChecked(command == inForce);
}

// A delegate may have no notifier view; then nothing is shown and the command goes on.
void TransportViewController::flash(const QString &imageName)
{
    if (NotifierView *notifier = _delegate->notifierView())
        notifier->flash(imageName);
}

// The sum is passed on unclamped: a step of -1 at 0.4 seconds asks the player for -0.6.
void TransportViewController::stepTime(double seconds)
{
    PlayerManager &player = _delegate->player();
    player.setTime(player.time() + seconds);
}

void TransportViewController::back1Pressed()
{
    if (!_delegate)
        return;
    // Comes before the step, because stepTime reads the player's time and must count from the
    // position this call leaves.
    _delegate->returnToPreviousEntry();
    stepTime(-1.0);
}

void TransportViewController::back3Pressed()
{
    if (!_delegate)
        return;
    _delegate->returnToPreviousEntry();
    stepTime(-3.0);
}

// Unlike the backward steps, this one does not ask for a return to the previous entry.
void TransportViewController::fwd1Pressed()
{
    if (!_delegate)
        return;
    stepTime(1.0);
}

void TransportViewController::notePressed()
{
    if (!_delegate)
        return;
    flash(QStringLiteral("noteNotifier"));
    const PlaylistEntryPtr entry = _delegate->playlist().currentEntry();
    if (!entry)
        return;
    // The note is added before the markers are rebuilt, so that the rebuild can include it.
    entry->noteSet().addNote(_delegate->player().time());
    _delegate->playlist().markChanged();
    _delegate->rebuildTimeSliderMarkers();
}

// There is no test for whether the player is playing, so pressing pause again asks for another
// second back. The rest timer armed here is disarmed by playPressed.
void TransportViewController::pausePressed()
{
    if (!_delegate)
        return;
    flash(QStringLiteral("pauseNotifier"));
    _delegate->restTimer().arm();
    _delegate->player().pause();
    // The position steps back after every pause, so that listening resumes with some context.
    stepTime(-1.0);
    showPlayerState();
}

// Forgets the previous entry, where the backward steps, reset, zero and phrase start ask to return
// to it.
void TransportViewController::playPressed()
{
    if (!_delegate)
        return;
    _delegate->forgetPreviousEntry();
    flash(QStringLiteral("playNotifier"));
    _delegate->restTimer().disarm();
    _delegate->collapseFilesView();
    // The test must come before start(): a paused file with little left would otherwise count as
    // playing and be finished instead of resumed. With a duration of 600 seconds, a press while
    // playing at 592 leaves 8, less than 10, and jumps to the end; at 585 it does not.
    PlayerManager &player = _delegate->player();
    // Pressing play near the end of a file that is playing finishes it, which moves on to the
    // next entry. The player keeps the position just short of the end.
    if (player.isPlaying() && player.duration() - player.time() < finishThresholdSeconds)
        player.setTime(player.duration());
    _delegate->turnOnDoNotDisturb();
    player.start();
    showPlayerState();
}

void TransportViewController::previewPressed()
{
    if (!_delegate)
        return;
    _delegate->player().preview();
    // The check marks are read back from the player, because the action has toggled itself
    // whatever preview() did.
    showPlayerState();
}

void TransportViewController::resetPressed()
{
    if (!_delegate)
        return;
    flash(QStringLiteral("skipbackwardNotifier"));
    _delegate->returnToPreviousEntry();
    // Asked for only now, since the return above may change which entry is current.
    const PlaylistEntryPtr entry = _delegate->playlist().currentEntry();
    if (!entry)
        return;
    PlayerManager &player = _delegate->player();
    // The search starts markGraceSeconds before the position, so a zero passed more recently than
    // that is left out. A second press soon after the first can therefore reach an earlier zero
    // instead of landing on the same one.
    player.setTime(zeroAtOrBefore(entry->zeros(), player.time() - markGraceSeconds));
}

void TransportViewController::zeroPressed()
{
    if (!_delegate)
        return;
    flash(QStringLiteral("zeroNotifier"));
    _delegate->returnToPreviousEntry();
    const PlaylistEntryPtr entry = _delegate->playlist().currentEntry();
    if (!entry)
        return;
    // The zero is added at the current position before the markers, the display and the saved
    // state are brought up to date, so all three can take it in.
    entry->addZero(_delegate->player().time());
    _delegate->showEntryMarkers(entry);
    _delegate->updateDisplay();
    _delegate->saveState();
}

// Stores the new volume, then applies it. A step up from 0.97 gives 1.02 and is stored as 1.0.
void TransportViewController::stepVolume(float delta)
{
    if (!_delegate)
        return;
    // Kept within range here as well, so the stored volume never leaves it between the two calls.
    _delegate->setVolume(std::clamp(_delegate->volume() + delta, 0.0f, 1.0f));
    _delegate->applyVolume();
}

void TransportViewController::volumeUpPressed()
{
    stepVolume(volumeStep);
}

void TransportViewController::volumeDownPressed()
{
    stepVolume(-volumeStep);
}

// Runs continuously during a drag, as configureControls turns tracking on.
void TransportViewController::volumeSliderChanged()
{
    if (!_delegate)
        return;
    _delegate->setVolume(volumeSliderValue());
    _delegate->applyVolume();
}

// The text follows the slider even without a delegate. The casts keep the fraction: 60 gives about
// 1.33, where whole-number division would give 1.
void TransportViewController::rateSliderChanged()
{
    const int value = _rateSlider->value();
    _rateText->setText(QString::number(value));
    if (_delegate)
        _delegate->player().setRate(float(value) / float(normalRate));
}

// QSlider emits nothing when the value stays the same, so the signal is blocked and the handler
// called directly. It thus runs exactly once per call, and the player is given the rate again even
// at the end of the range.
void TransportViewController::setRateSliderValue(int value)
{
    {
        const QSignalBlocker blocker(_rateSlider);
        _rateSlider->setValue(value);
    }
    rateSliderChanged();
}

// One step changes the rate by 1/45, about 0.022. With Alt held the press goes straight back to
// 45, normal speed.
void TransportViewController::fasterButtonPressed()
{
    setRateSliderValue(_altHeld() ? normalRate : std::min(_rateSlider->value() + 1, _rateSlider->maximum()));
}

void TransportViewController::slowerButtonPressed()
{
    setRateSliderValue(_altHeld() ? normalRate : std::max(_rateSlider->value() - 1, _rateSlider->minimum()));
}

// Without a current entry there are no phrases to wait for, so the delegate is not told.
const PhraseList *TransportViewController::phrasesOrSay()
{
    const PhraseList *phrases = _delegate->phrases();
    if (!phrases && _delegate->playlist().currentEntry())
        _delegate->phrasesAwaited();
    return phrases;
}

void TransportViewController::phraseStartPressed()
{
    if (!_delegate)
        return;
    // Done before the phrases are fetched, so that they and the player's time are both read after
    // any change of entry.
    _delegate->returnToPreviousEntry();
    if (const PhraseList *phrases = phrasesOrSay()) {
        PlayerManager &player = _delegate->player();
        player.setTime(phraseStartBefore(*phrases, player.time()));
    }
}

void TransportViewController::nextPhrasePressed()
{
    if (!_delegate)
        return;
    if (const PhraseList *phrases = phrasesOrSay()) {
        PlayerManager &player = _delegate->player();
        // After the last phrase start there is no value, and the position stays where it is.
        if (const std::optional<double> next = nextPhraseStart(*phrases, player.time()))
            player.setTime(*next);
    }
}

// The action has already toggled when this runs, so isChecked() is the state wanted. Calling the
// slot directly only sends the present state again; to flip the loop, trigger the action.
void TransportViewController::loopPressed()
{
    QAction *toggle = action(TransportCommand::loop);
    if (!_delegate) {
        // Takes back the toggle, as there is nothing to loop.
        showLooping(false);
        return;
    }
    _delegate->setLooping(toggle->isChecked());
}

void TransportViewController::showLooping(bool on)
{
    action(TransportCommand::loop)->setChecked(on);
}

} // namespace listra
