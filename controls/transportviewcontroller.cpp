/*
 * Lays out the listening panel in two rows and ties it to one transport in both directions.
 * Clicks, menu entries and shortcuts reach trigger() through a shared table of actions, while the
 * sliders and the rate field call the transport directly. Its change signals come back to the show
 * functions, which paint the controls without sending anything back. The constructor's order
 * matters: sliders and rate field first, then the actions, then the layout that places them all.
 * Without a transport the panel shows paused, normal rate and zero volume.
 */
#include "controls/transportviewcontroller.h"

#include "controls/controlsresources.h"
#include "controls/ratefield.h"
#include "controls/transport.h"
#include "views/tintedbutton.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace listra {

namespace {

// The volume slider works in thousandths.
constexpr int volumeSliderSteps = 1000;

} // namespace

// The default probe asks the window system for the keys held at that moment, not for those known
// from the last event delivered.
TransportViewController::TransportViewController(QWidget *parent)
    : QWidget(parent),
      _altHeld([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); })
{
    ensureControlsResources();
    _rateSlider = new QSlider(Qt::Horizontal, this);
    // The range goes in before the value, because a slider clamps each value to the range it has
    // at that moment.
    _rateSlider->setRange(Transport::minimumRate, Transport::maximumRate);
    _rateSlider->setValue(Transport::normalRate);
    _rateSlider->setToolTip(tr("Rate"));
    _volumeSlider = new QSlider(Qt::Horizontal, this);
    _volumeSlider->setRange(0, volumeSliderSteps);
    _volumeSlider->setToolTip(tr("Volume"));
    // A clicked control must not keep the keyboard: the window's keys (Space, the arrows) act
    // on the listening wherever the pointer was last.
    for (QSlider *slider : {_rateSlider, _volumeSlider})
        slider->setFocusPolicy(Qt::NoFocus);
    _rateText = new RateField(this);
    _rateText->showRate(Transport::normalRate);
    _rateText->setToolTip(tr("The speed: 45 is normal, 90 twice as fast, 23 the slowest. Type one and press Enter."));
    _rateText->setFixedWidth(_rateText->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    connect(_rateText, &RateField::rateTyped, this, [this](int rate) {
        if (_transport)
            _transport->setRate(rate);
    });
    // Only the sign of steps counts: 3 runs faster once, just as 1 does. This path calls run()
    // directly, so Alt is not consulted here.
    connect(_rateText, &RateField::stepRequested, this, [this](int steps) {
        if (_transport)
            _transport->run(steps > 0 ? TransportCommand::faster : TransportCommand::slower);
    });
    connect(_rateText, &RateField::leaveRequested, this, &TransportViewController::keysReturned);

    // valueChanged also fires when code sets the slider, not just when the user drags it;
    // showRate() therefore blocks the signal while it paints.
    connect(_rateSlider, &QSlider::valueChanged, this, [this](int value) {
        if (_transport)
            _transport->setRate(value);
    });
    connect(_volumeSlider, &QSlider::valueChanged, this, [this] {
        if (_transport)
            _transport->setVolume(volumeSliderValue());
    });

    buildActions();
    buildLayout();
    // There is no transport yet, so this checks Pause and the panel does not open with all three
    // play states unchecked.
    showPlayerState();
}

TransportViewController::~TransportViewController() = default;

void TransportViewController::buildActions()
{
    // The list must hold each command used by addButton() and the show functions: they look
    // actions up with [], which would insert a null pointer for a missing one.
    for (TransportCommand command : allTransportCommands) {
        auto *action = new QAction(QIcon(buttonIconPath(transportCommandIconName(command))),
                                   transportCommandName(command), this);
        action->setToolTip(transportCommandName(command));
        // These are the commands whose check mark the show functions set; setChecked() has no
        // effect on an action that is not checkable.
        action->setCheckable(command == TransportCommand::play || command == TransportCommand::pause
                             || command == TransportCommand::preview || command == TransportCommand::loop
                             || command == TransportCommand::drill);
        // Connected to triggered, not toggled: setChecked() emits only toggled, so painting a
        // state does not run the command again.
        connect(action, &QAction::triggered, this, [this, command] { trigger(command); });
        _actions[command] = action;
    }
}

// Needs buildActions() to have run. The button takes its icon, tooltip and check mark from the
// action and triggers it when clicked, so it needs no connection of its own.
void TransportViewController::addButton(QHBoxLayout *row, TransportCommand command)
{
    auto *button = new TintedButton(this);
    button->setDefaultAction(_actions[command]);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::NoFocus);
    _buttons[command] = button;
    row->addWidget(button);
}

void TransportViewController::buildLayout()
{
    // Every command has an action for the menus and keys; these have a button as well.
    auto *transport = new QHBoxLayout;
    for (TransportCommand command : {TransportCommand::back3, TransportCommand::back1, TransportCommand::pause,
                                     TransportCommand::play, TransportCommand::fwd1, TransportCommand::preview})
        addButton(transport, command);
    transport->addSpacing(12);
    for (TransportCommand command :
         {TransportCommand::reset, TransportCommand::zero, TransportCommand::loop, TransportCommand::note})
        addButton(transport, command);
    transport->addStretch();

    // The phrase commands start the second row: the first one sets how narrow the window may be.
    auto *levels = new QHBoxLayout;
    addButton(levels, TransportCommand::phraseStart);
    addButton(levels, TransportCommand::nextPhrase);
    addButton(levels, TransportCommand::loopPhrase);
    addButton(levels, TransportCommand::drill);
    levels->addSpacing(12);
    addButton(levels, TransportCommand::volumeDown);
    // Both sliders have stretch 1, so they share the row's spare width while the buttons keep
    // their size.
    levels->addWidget(_volumeSlider, 1);
    addButton(levels, TransportCommand::volumeUp);
    levels->addSpacing(12);
    addButton(levels, TransportCommand::slower);
    levels->addWidget(_rateSlider, 1);
    levels->addWidget(_rateText);
    addButton(levels, TransportCommand::faster);

    // Buttons close together: the panel sets how narrow the window may become.
    for (QHBoxLayout *row : {transport, levels})
        row->setSpacing(2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(transport);
    column->addLayout(levels);
}

// The old transport must still exist when this is called, since it is disconnected here; pass null
// before destroying it. The slider and rate field connections stay as they are, because they read
// _transport at each call.
void TransportViewController::setTransport(Transport *transport)
{
    // Also keeps signals from being connected twice when the same transport is set again.
    if (_transport)
        disconnect(_transport, nullptr, this, nullptr);
    _transport = transport;
    if (_transport) {
        connect(_transport, &Transport::playerStateChanged, this, &TransportViewController::showPlayerState);
        connect(_transport, &Transport::loopingChanged, this, &TransportViewController::showLooping);
        connect(_transport, &Transport::drillingChanged, this, &TransportViewController::showLooping);
        connect(_transport, &Transport::rateChanged, this, &TransportViewController::showRate);
        connect(_transport, &Transport::volumeChanged, this, &TransportViewController::showVolume);
    }
    // The signals tell only of later changes, so the present state is read once here; with null
    // this resets the panel.
    showPlayerState();
    showLooping();
    showRate();
    showVolume();
}

QAction *TransportViewController::action(TransportCommand command) const
{
    // Looked up with find, since [] would add an empty entry and cannot be used in a const method.
    const auto found = _actions.find(command);
    return found == _actions.end() ? nullptr : found->second;
}

QAbstractButton *TransportViewController::button(TransportCommand command) const
{
    const auto found = _buttons.find(command);
    return found == _buttons.end() ? nullptr : found->second;
}

void TransportViewController::trigger(TransportCommand command)
{
    if (_transport) {
        if ((command == TransportCommand::faster || command == TransportCommand::slower) && _altHeld())
            _transport->normalSpeed();
        else
            _transport->run(command);
    }
    // Painted even if the transport sent no signal: clicking Play while playing has just unchecked
    // the action, and this checks it again. Rate and volume commands have no check mark to
    // restore.
    showPlayerState();
    showLooping();
}

float TransportViewController::volumeSliderValue() const
{
    return float(_volumeSlider->value()) / float(volumeSliderSteps);
}

void TransportViewController::showVolume()
{
    // Only shown: a volume set elsewhere is not taken as a new one from the user.
    const QSignalBlocker blocker(_volumeSlider);
    const float volume = _transport ? _transport->volume() : 0.0f;
    // Rounded to the nearest step: a volume of 0.2506 gives 251. With signals unblocked, the
    // slider would send 0.251 back and the transport would lose its finer value.
    _volumeSlider->setValue(int(std::lround(volume * volumeSliderSteps)));
}

void TransportViewController::showRate()
{
    const int rate = _transport ? _transport->rate() : Transport::normalRate;
    {
        // Without the block, setValue() would call setRate() again from within the transport's own
        // rateChanged. The text below gets the transport's rate itself, not the slider's clamped
        // value.
        const QSignalBlocker blocker(_rateSlider);
        _rateSlider->setValue(rate);
    }
    _rateText->showRate(rate);
}

void TransportViewController::showPlayerState()
{
    // Pause stands for every state other than playing and previewing, and for having no transport.
    TransportCommand inForce = TransportCommand::pause;
    if (_transport && _transport->playerState() == Transport::PlayerState::playing)
        inForce = TransportCommand::play;
    else if (_transport && _transport->playerState() == Transport::PlayerState::previewing)
        inForce = TransportCommand::preview;
    // The actions are in no exclusive group, so all three are set each time; this keeps exactly
    // one checked.
    for (TransportCommand command : {TransportCommand::play, TransportCommand::pause, TransportCommand::preview})
        _actions[command]->setChecked(command == inForce);
}

void TransportViewController::showLooping()
{
    // Serves both loopingChanged and drillingChanged; without a transport both marks are cleared.
    _actions[TransportCommand::loop]->setChecked(_transport && _transport->isLooping());
    _actions[TransportCommand::drill]->setChecked(_transport && _transport->isDrilling());
}

} // namespace listra
