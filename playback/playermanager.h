#pragma once

#include "model/playlistentry.h"

namespace listra {

class PlayerManagerDelegate;

// What every player back end offers its holders, and the bookkeeping they all share; a back end
// supplies only the sound, through the hooks at the end. Every member is called on the main
// thread, at any time unless it says otherwise.
//
// While nothing sounds, the position is a number the player keeps (desiredTime()); while sound
// runs it is the sound's own clock. Every write of the position stops the sound for a moment
// (suspends), moves the number, tells the delegate and starts the sound again if the user had it
// playing, so played ranges only ever cover what was really heard.
//
// The state and what holds of it:
// - isPlaying: the user wants sound running; it stays true across a suspension and when the
//   file reaches its end.
// - suspended: true only inside a write of time(), from its first step to its last.
// - previewing: true from creation until the first start(); a preview opens and extends no
//   played range.
// - desiredTime: seconds; the position sound starts from, and the position while none runs.
// - entry: the entry whose played ranges the player keeps; null when none.
class PlayerManager {
public:
    virtual ~PlayerManager() = default;
    PlayerManager(const PlayerManager &) = delete;
    PlayerManager &operator=(const PlayerManager &) = delete;

    // Setting it changes nothing else: no sound starts or stops.
    [[nodiscard]] bool isPlaying() const { return _isPlaying; }
    void setIsPlaying(bool value) { _isPlaying = value; }

    // Seconds: the sound's clock while it runs and the player is not suspended, else
    // desiredTime().
    [[nodiscard]] double time() const;
    // Moves the position. Suspends (the sound stops and its played range is extended to the
    // stop); clamps the value to at least 0 (a NaN gives 0), then to at most duration() − 0.1,
    // then once more to at least 0 for a file shorter than that margin; stores it as
    // desiredTime(); tells the delegate, which reading time() sees the new value; then ends the
    // suspension, even one that was in force before the call, and plays if isPlaying().
    void setTime(double seconds);

    // The entry being played; null when none. What setting one does is the back end's.
    [[nodiscard]] PlaylistEntryPtr entry() const { return _entry; }
    virtual void setEntry(const PlaylistEntryPtr &newEntry) = 0;

    // Setting it changes nothing else; it decides whether the next sound is recorded.
    [[nodiscard]] bool previewing() const { return _previewing; }
    void setPreviewing(bool value) { _previewing = value; }

    // Begins recorded listening: previewing becomes false; then play(), or while suspended only
    // isPlaying becomes true (the end of the suspension starts the sound).
    void start();
    // Begins a preview: previewing becomes true; then as start().
    void preview();
    // Starts the sound at desiredTime(), unless there is none to start or it already runs. The
    // entry's played range at that time is opened first (unless previewing); isPlaying becomes
    // true.
    void play();
    // Stops the sound, unless suspended (the write of time() in progress then owns it); the stop
    // position becomes desiredTime() and, unless previewing, ends the played range, at once or
    // when a back end that has to ask for it hears back. isPlaying becomes false in every case.
    void pause();
    // Stops the sound for a position change as pause() does, but keeps isPlaying; suspended
    // becomes true. A second call does nothing. Used by setTime().
    void suspend();

    [[nodiscard]] bool suspended() const { return _suspended; }
    [[nodiscard]] double desiredTime() const { return _desiredTime; }

    // The owner to notify; not owned, may be null.
    [[nodiscard]] PlayerManagerDelegate *delegate() const { return _delegate; }
    void setDelegate(PlayerManagerDelegate *delegate) { _delegate = delegate; }

    // Seconds of the loaded file, as the back end knows it; bounds setTime().
    [[nodiscard]] virtual double duration() const = 0;
    // The play rate, 1.0 being normal speed.
    [[nodiscard]] virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;
    // The player's own level, 0 to 1: a write is clamped to that (a NaN gives 0).
    [[nodiscard]] virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;

protected:
    PlayerManager() = default;

    [[nodiscard]] static float clampedVolume(float volume);

    // The position the sound reports (at once or in a later reply) becomes desiredTime(); with
    // endsPlayedRange and an entry set, it also ends the entry's played range.
    void takeSoundPosition(double seconds, bool endsPlayedRange);
    void setDesiredTime(double seconds) { _desiredTime = seconds; }
    void setLoadedEntry(PlaylistEntryPtr entry) { _entry = std::move(entry); }

    // The sound, as each back end makes it.
    // Whether there is sound to start and stop at all (a file loaded, a service to ask).
    [[nodiscard]] virtual bool hasSound() const = 0;
    // Whether the sound runs already, as far as this side can tell; play() then does nothing.
    [[nodiscard]] virtual bool soundRunning() const = 0;
    // The sound's clock; asked only while it runs and the player is not suspended.
    [[nodiscard]] virtual double soundTime() const = 0;
    // play() in two steps around the opening of the played range: put the sound at the
    // position, then start it.
    virtual void moveSoundTo(double seconds) = 0;
    virtual void startSound() = 0;
    // Stops the sound and hands where it stopped to takeSoundPosition(), ending the played range
    // unless previewing.
    virtual void stopSound() = 0;
    // setTime() stored a new desiredTime(); the delegate has not heard of it yet.
    virtual void positionWritten() {}

private:
    void beginListening(bool preview);
    void resume();

    PlayerManagerDelegate *_delegate = nullptr;
    bool _isPlaying = false;
    PlaylistEntryPtr _entry;
    bool _suspended = false;
    double _desiredTime = 0;
    bool _previewing = true;
};

} // namespace listra
