#pragma once

#include "model/phrase.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>

namespace listra {

class PlayerManager;
class RepetitionRecorder;

// The drill: from the phrase at the position, each phrase is played a number of times, with a
// pause after every pass for the listener to repeat it aloud, and then the next one. The passes
// go through the player's position as any jump does, so each is recorded as heard. In its
// pauses the sound stops where the phrase ended; they are the drill's, not the user's. After the
// last phrase the file plays on to its end. A jump outside the phrase, or the sound stopping
// while a pass plays, ends it. Main thread.
class PhraseDrill final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhraseDrill)
public:
    struct Settings {
        int repeats = 2;
        // The pause after a pass, as a share of the time the phrase takes to hear.
        double pauseFactor = 1.0;
    };
    static constexpr double minimumPauseSeconds = 0.5;

    explicit PhraseDrill(PlayerManager &player, QObject *parent = nullptr);
    ~PhraseDrill() override;

    // How far, in seconds of the clock, the sound handed to the output runs ahead of what is
    // heard; a pass ends when what was handed over reaches the phrase's end. None by default.
    void setLeadSource(std::function<double()> lead) { _lead = std::move(lead); }
    // Records the listener in each pause and plays it back before the drill goes on; not owned,
    // null for none. Set while the drill is off.
    void setRecorder(RepetitionRecorder *recorder) { _recorder = recorder; }

    // Starts with the phrase at the position, from its start; false when there is none.
    bool start(const PhraseList &phrases, const Settings &settings);
    // Ends the drill (if on); `ended` is not sent. The sound is left as it is.
    void stop();

    [[nodiscard]] bool isOn() const { return _phase != Phase::off; }
    // In one of its pauses, or playing back the listener's repetition: no sound of the file.
    [[nodiscard]] bool isPausing() const { return _phase == Phase::pausing || _phase == Phase::comparing; }
    // The phrase being drilled (from 0) of how many, and its pass (from 1) of how many.
    [[nodiscard]] std::size_t phraseIndex() const { return _index; }
    [[nodiscard]] std::size_t phraseCount() const { return _phrases.size(); }
    [[nodiscard]] int pass() const { return _pass; }
    [[nodiscard]] int repeats() const { return _settings.repeats; }
    // How long the pause after a pass of the current phrase lasts, in seconds.
    [[nodiscard]] double pauseSeconds() const;

    // The player's position was written: a jump outside the phrase ends the drill.
    void positionWritten();
    // The tick: sound that stopped by itself while a pass played ends the drill.
    void follow();

signals:
    // A pass began (a new phrase, or the same one again).
    void passStarted();
    // The drill ended on its own.
    void ended();

private:
    enum class Phase { off, playing, pausing, comparing, playingOut };

    void end();
    void playPass();
    void endPass();
    void pauseOver();
    void goOn();
    // Ends the pass when it is due, or sets the timer for when it will be.
    void schedule();
    [[nodiscard]] double secondsUntilDue() const;
    [[nodiscard]] const Phrase &phrase() const { return _phrases[_index]; }

    PlayerManager &_player;
    std::function<double()> _lead;
    RepetitionRecorder *_recorder = nullptr;
    PhraseList _phrases;
    Settings _settings;
    Phase _phase = Phase::off;
    std::size_t _index = 0;
    int _pass = 1;
    // Set while the drill itself moves the position.
    bool _moving = false;
    QTimer _passTimer;
    QTimer _pauseTimer;
};

} // namespace listra
