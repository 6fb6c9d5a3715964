#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace listra {

class FolderPrefixField;
class Prompter;
class SoundEffect;

// Edit ▸ Preferences: the length of a rest break, the volume of the bell that ends it, the
// default folder prefix that the file list leaves out of folder paths, the drill's passes,
// pauses and recording, and whether files are levelled by their ReplayGain tags. Every change is
// stored at once; there is nothing to confirm or cancel.
class PreferencesSheet final : public QDialog {
    Q_OBJECT
public:
    // The timer slider moves in seconds; its ticks and its text are whole minutes.
    static constexpr int timerStepsPerMinute = 60;
    static constexpr int volumeSteps = 1000;

    PreferencesSheet(Prompter &prompter, QWidget *parent);
    ~PreferencesSheet() override;

    [[nodiscard]] QSlider *timerDurationSlider() const { return _timerDurationSlider; }
    [[nodiscard]] QSlider *restSoundVolumeSlider() const { return _restSoundVolumeSlider; }
    [[nodiscard]] QLabel *timerDurationText() const { return _timerDurationText; }
    [[nodiscard]] QLineEdit *directoryPrefixText() const;
    [[nodiscard]] QSpinBox *drillRepeatsBox() const { return _drillRepeats; }
    [[nodiscard]] QDoubleSpinBox *drillPauseFactorBox() const { return _drillPauseFactor; }
    [[nodiscard]] QCheckBox *drillCompareBox() const { return _drillCompare; }
    [[nodiscard]] QCheckBox *replayGainBox() const { return _replayGain; }
    // The bell rung to let the user hear a new volume.
    [[nodiscard]] SoundEffect *restSound() const { return _restSound.get(); }

signals:
    // The default folder prefix changed: the folder texts shown are out of date.
    void directoryPrefixChanged();
    // Files are to be levelled by their ReplayGain tags, or no longer.
    void levelByReplayGainChanged();

private:
    void timerDurationChanged();
    void restSoundVolumeChanged();
    void updateTimerText();
    void showPrefix();

    std::unique_ptr<SoundEffect> _restSound;
    QSlider *_timerDurationSlider;
    QSlider *_restSoundVolumeSlider;
    QLabel *_timerDurationText;
    FolderPrefixField *_directoryPrefix;
    QSpinBox *_drillRepeats;
    QDoubleSpinBox *_drillPauseFactor;
    QCheckBox *_drillCompare;
    QCheckBox *_replayGain;
};

} // namespace listra
