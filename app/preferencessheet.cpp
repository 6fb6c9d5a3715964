/*
 * Builds a dialog whose controls start from the shared Preferences and write back to them from
 * their own change signals. The constructor gives a control its range and stored value before it
 * connects the change signal, so opening the sheet stores nothing and rings no bell. The folder
 * prefix and ReplayGain handlers store first and emit the sheet's signal afterwards, so a receiver
 * that reads Preferences finds the new value. The two sliders count in whole steps, which their
 * slots turn into minutes or an attenuation.
 */
#include "app/preferencessheet.h"

#include "app/folderprefixfield.h"
#include "model/preferences.h"
#include "playback/soundeffect.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// Silence is the bell at its quietest, not no bell at all.
float attenuationForVolume(float volume)
{
    // Turns a loudness into how much to take away from it: 0.25 gives 0.75, and anything from 1.0
    // up gives 0.0. The result stays between 0 and 1.
    return volume <= 0.0f ? 1.0f : 1.0f - std::min(1.0f, volume);
}

} // namespace

// The widgets have the sheet as their parent, so Qt deletes them with it. The prompter is passed
// on to the folder field and not kept here.
PreferencesSheet::PreferencesSheet(Prompter &prompter, QWidget *parent)
    : QDialog(parent), _restSound(std::make_unique<SoundEffect>(QStringLiteral("bell.mp3"))),
      _timerDurationSlider(new QSlider(Qt::Horizontal, this)), _restSoundVolumeSlider(new QSlider(Qt::Horizontal, this)),
      _timerDurationText(new QLabel(this)),
      _directoryPrefix(new FolderPrefixField(prompter, tr("Choose the Folder Prefix"), this)),
      _drillRepeats(new QSpinBox(this)), _drillPauseFactor(new QDoubleSpinBox(this)),
      _drillCompare(new QCheckBox(tr("Record my repetition and play it back"), this)),
      _replayGain(new QCheckBox(tr("Level files by their ReplayGain tags"), this))
{
    setObjectName(QStringLiteral("preferencesSheet"));
    setWindowTitle(tr("Preferences"));
    // Closing deletes the sheet, so it has to live on the heap, and a pointer to it goes stale
    // once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    const Preferences &preferences = Preferences::shared();

    _restSoundVolumeSlider->setObjectName(QStringLiteral("restSoundVolumeSlider"));
    _restSoundVolumeSlider->setRange(0, volumeSteps);
    _restSoundVolumeSlider->setPageStep(volumeSteps / 10);
    // The slider shows loudness, the reverse of the stored attenuation: 0.25 becomes step 750.
    // Rounding keeps a float a hair below a whole step from dropping to the step beneath.
    _restSoundVolumeSlider->setValue(int(std::lround((1.0f - preferences.restSoundAttenuation()) * volumeSteps)));
    _restSoundVolumeSlider->setToolTip(tr("The bell rings at this volume when a break has lasted its length"));
    connect(_restSoundVolumeSlider, &QSlider::valueChanged, this, &PreferencesSheet::restSoundVolumeChanged);
    // Dragging stores as it goes and rings once, where the slider is let go.
    connect(_restSoundVolumeSlider, &QSlider::sliderReleased, this, [this] { _restSound->play(); });

    _timerDurationSlider->setObjectName(QStringLiteral("timerDurationSlider"));
    // One minute to one hour, 60 to 3600 steps. The range comes before the value because a slider
    // clamps what it is given to the range it has.
    _timerDurationSlider->setRange(timerStepsPerMinute, 60 * timerStepsPerMinute);
    _timerDurationSlider->setSingleStep(timerStepsPerMinute);
    _timerDurationSlider->setPageStep(5 * timerStepsPerMinute);
    _timerDurationSlider->setTickInterval(timerStepsPerMinute);
    _timerDurationSlider->setTickPosition(QSlider::TicksBelow);
    _timerDurationSlider->setValue(int(std::lround(preferences.timerDurationMinutes() * timerStepsPerMinute)));
    connect(_timerDurationSlider, &QSlider::valueChanged, this, &PreferencesSheet::timerDurationChanged);
    _timerDurationText->setObjectName(QStringLiteral("timerDurationText"));
    // The value was set before the signal was connected, so the label gets its first text from
    // here.
    updateTimerText();

    directoryPrefixText()->setObjectName(QStringLiteral("directoryPrefixText"));
    directoryPrefixText()->setToolTip(tr("The start of folder paths that the file list leaves out"));
    showPrefix();
    connect(_directoryPrefix, &FolderPrefixField::chosen, this, [this](const QString &folder) {
        Preferences::shared().setDirectoryPrefix(folder);
        showPrefix();
        emit directoryPrefixChanged();
    });
    connect(_directoryPrefix, &FolderPrefixField::cleared, this, [this] {
        Preferences::shared().removeDirectoryPrefix();
        showPrefix();
        emit directoryPrefixChanged();
    });

    _drillRepeats->setObjectName(QStringLiteral("drillRepeatsBox"));
    _drillRepeats->setRange(Preferences::minimumDrillRepeats, Preferences::maximumDrillRepeats);
    _drillRepeats->setValue(preferences.drillRepeats());
    _drillRepeats->setSuffix(tr(" times"));
    _drillRepeats->setToolTip(tr("How often the drill plays each phrase"));
    connect(_drillRepeats, &QSpinBox::valueChanged, this,
            [](int repeats) { Preferences::shared().setDrillRepeats(repeats); });
    _drillPauseFactor->setObjectName(QStringLiteral("drillPauseFactorBox"));
    _drillPauseFactor->setRange(0.0, Preferences::maximumDrillPauseFactor);
    _drillPauseFactor->setSingleStep(0.1);
    // The box rounds to one decimal. A finer stored factor shows rounded but stays stored as it is
    // until the box is changed.
    _drillPauseFactor->setDecimals(1);
    _drillPauseFactor->setValue(preferences.drillPauseFactor());
    _drillPauseFactor->setSuffix(tr(" × the phrase"));
    _drillPauseFactor->setToolTip(tr("The pause after each pass, as a share of the phrase's length (half a second at least)"));
    connect(_drillPauseFactor, &QDoubleSpinBox::valueChanged, this,
            [](double factor) { Preferences::shared().setDrillPauseFactor(factor); });
    _drillCompare->setObjectName(QStringLiteral("drillCompareBox"));
    _drillCompare->setChecked(preferences.drillCompare());
    _drillCompare->setToolTip(tr("In each pause the default input records you; the recording is played back once "
                                 "and kept only in memory. Off, no input is opened."));
    connect(_drillCompare, &QCheckBox::toggled, this, [](bool on) { Preferences::shared().setDrillCompare(on); });

    _replayGain->setObjectName(QStringLiteral("replayGainBox"));
    _replayGain->setToolTip(tr("Plays each file at the level its ReplayGain tags ask for, never so loud that it "
                               "clips; the waveform stays as recorded"));
    _replayGain->setChecked(preferences.levelsByReplayGain());
    connect(_replayGain, &QCheckBox::toggled, this, [this](bool on) {
        Preferences::shared().setLevelsByReplayGain(on);
        emit levelByReplayGainChanged();
    });

    auto *form = new QFormLayout;
    auto *timerColumn = new QVBoxLayout;
    timerColumn->addWidget(_timerDurationSlider);
    timerColumn->addWidget(_timerDurationText);
    form->addRow(tr("Rest break:"), timerColumn);
    form->addRow(tr("Bell volume:"), _restSoundVolumeSlider);
    form->addRow(tr("Folder prefix:"), _directoryPrefix);
    form->addRow(tr("Drill, each phrase:"), _drillRepeats);
    form->addRow(tr("Drill pause:"), _drillPauseFactor);
    form->addRow(QString(), _drillCompare);
    form->addRow(tr("Level:"), _replayGain);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so a click on it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The height hint comes from the layout, so this has to follow it.
    resize(520, sizeHint().height());
}

// Defined here because the unique_ptr needs the complete SoundEffect to delete it, and the header
// only declares that class.
PreferencesSheet::~PreferencesSheet() = default;

void PreferencesSheet::timerDurationChanged()
{
    // The division is done in double to keep the seconds: step 90 stores 1.5 minutes.
    Preferences::shared().setTimerDurationMinutes(double(_timerDurationSlider->value()) / timerStepsPerMinute);
    updateTimerText();
}

void PreferencesSheet::updateTimerText()
{
    // Whole minutes, rounded down: step 119 reads as 1 minute although nearly two are stored. The
    // slider starts at 60, so 0 does not show.
    const int minutes = _timerDurationSlider->value() / timerStepsPerMinute;
    _timerDurationText->setText(minutes > 1 ? tr("Timer duration %1 minutes").arg(minutes)
                                            : tr("Timer duration %1 minute").arg(minutes));
}

void PreferencesSheet::restSoundVolumeChanged()
{
    const float volume = float(_restSoundVolumeSlider->value()) / volumeSteps;
    Preferences::shared().setRestSoundAttenuation(attenuationForVolume(volume));
    // Arrow keys and the wheel move the slider without holding it down, and no release follows, so
    // the bell has to ring here.
    if (!_restSoundVolumeSlider->isSliderDown())
        _restSound->play();
}

QLineEdit *PreferencesSheet::directoryPrefixText() const
{
    return _directoryPrefix->prefixText();
}

void PreferencesSheet::showPrefix()
{
    // Without a stored prefix the field is given an empty string.
    _directoryPrefix->setPrefix(Preferences::shared().directoryPrefix().value_or(QString()));
}

} // namespace listra
