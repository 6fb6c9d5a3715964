#pragma once

#include "controls/transportcommand.h"
#include "media/trackdetails.h"
#include "model/phrase.h"

#include <QObject>

namespace listra {

class MarkEditor;
class TransportDelegate;
class TransportDisplay;

// The listening commands, whichever input gives them: the transport panel's buttons, the
// Playback menu and its keys, the command bar, the desktop's media controls and the gamepads
// all call these, and show the state told by the signals. It owns the play rate and the main
// volume; everything else it acts on (the player, the session, the displays) is the delegate's
// and the display's. No widgets: it runs on a QCoreApplication. Main thread only.
class Transport final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Transport)
public:
    // Which of Play, Pause and Preview is in force: Preview while a preview sounds, Play while
    // recorded listening does, Pause otherwise.
    enum class PlayerState { paused, playing, previewing };
    Q_ENUM(PlayerState)

    // The rate in steps: rate() / normalRate is the play rate. The range keeps every step
    // within the rates the audio player can play (half to twice normal speed).
    static constexpr int normalRate = 45;
    static constexpr int minimumRate = 23;
    static constexpr int maximumRate = 90;
    static constexpr float volumeStep = 0.05f;

    explicit Transport(TransportDelegate &listening, QObject *parent = nullptr);
    ~Transport() override;

    // Not owned; without one the commands show nothing beyond the state signals.
    void setDisplay(TransportDisplay *display) { _display = display; }
    // Not owned; where zeros and notes go (the window's undo history). Without one they go
    // straight into the entry.
    void setMarkEditor(MarkEditor *marks) { _marks = marks; }

    [[nodiscard]] int rate() const { return _rate; }
    [[nodiscard]] float playRate() const { return float(_rate) / float(normalRate); }
    // The main volume, 0 to 1.
    [[nodiscard]] float volume() const { return _volume; }
    [[nodiscard]] PlayerState playerState() const { return _playerState; }
    [[nodiscard]] bool isLooping() const { return _looping; }
    [[nodiscard]] bool isDrilling() const { return _drilling; }

    // The command a button, a menu entry, a key or a gamepad button stands for.
    void run(TransportCommand command);

    // Back 1 and Back 3 first return into a file that has just ended.
    void back1();
    void back3();
    void forward1();
    // Play near the end of a file that is playing finishes it.
    void play();
    // Pause steps back 1 s, so that listening resumes with some context.
    void pause();
    // Pause while sound runs, Play otherwise; nothing while no file is loaded.
    void playOrPause();
    // Plays without recording what is heard.
    void preview();
    // To the last zero at least a moment back.
    void reset();
    void zero();
    // A new, empty note at the position.
    void note();

    void volumeUp();
    void volumeDown();
    // Clamped to 0 to 1; not a number is ignored.
    void setVolume(float volume);
    // The volume was changed elsewhere (the desktop's mixer): shown, not handed back.
    void followVolume(float volume);

    void faster();
    void slower();
    void normalSpeed();
    // Clamped to minimumRate to maximumRate.
    void setRate(int rate);

    void phraseStart();
    void nextPhrase();
    // Among the chapters of the file, as the phrase steps go among phrases: Previous Chapter
    // to the start of the chapter heard (or of the one before, just after a start).
    void previousChapter();
    void nextChapter();

    // The loop between marks; turning it on may be refused (no file, no span around it).
    void toggleLoop();
    void setLooping(bool on);
    // The loop around exactly the phrase at the position, zeros or not.
    void loopPhrase();

    // The drill from the phrase at the position; turning it on starts the sound and may be
    // refused (no file, no phrases yet, none ahead). Play, Pause and Preview end it.
    void toggleDrill();
    void setDrilling(bool on);

    // The player or the loop changed on their own (a file that ended, a loop that ended): the
    // state signals follow.
    void updateState();

signals:
    void rateChanged(int rate);
    void volumeChanged(float volume);
    void loopingChanged(bool on);
    void drillingChanged(bool on);
    void playerStateChanged(listra::Transport::PlayerState state);

private:
    void flash(const QString &imageName);
    void stepTime(double seconds);
    // The phrases, or null after telling the delegate they were awaited.
    const PhraseList *phrasesOrSay();
    // Ends the drill for a command that takes the sound over; true when it was on.
    bool endDrill();
    // The chapters, or null after telling the delegate there are none (yet).
    const QList<media::Chapter> *chaptersOrSay();

    TransportDelegate &_listening;
    TransportDisplay *_display = nullptr;
    MarkEditor *_marks = nullptr;
    int _rate = normalRate;
    // Full scale, as the sound server starts a new stream: our stream's level is taken as soon
    // as there is one, and the first sound is not played at another gain before.
    float _volume = 1.0f;
    PlayerState _playerState = PlayerState::paused;
    bool _looping = false;
    bool _drilling = false;
};

} // namespace listra
