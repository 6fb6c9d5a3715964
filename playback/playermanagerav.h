#pragma once

#include "playback/audioplayerdelegate.h"
#include "playback/playermanager.h"

#include <functional>
#include <memory>

namespace listra {

class AudioPlayer;
class Logger;

// The player that sounds in the application's own process, on an AudioPlayer per entry.
class PlayerManagerAV final : public PlayerManager, private AudioPlayerDelegate {
public:
    PlayerManagerAV();
    ~PlayerManagerAV() override;

    // Loads the entry (loadEntry).
    void setEntry(const PlaylistEntryPtr &newEntry) override { loadEntry(newEntry); }

    // The loaded file's length; 10 when nothing is loaded, so that writes of time() then stop
    // at 9.9.
    [[nodiscard]] double duration() const override;
    // The rate last written (1.0 until then), within the audio player's limits; every file
    // loaded plays at it, also one loaded after a write while none was.
    [[nodiscard]] float rate() const override { return _rate; }
    void setRate(float rate) override;
    // 0.5 until written; the loaded file plays at this level.
    [[nodiscard]] float volume() const override { return _volume; }
    void setVolume(float volume) override;
    // The loaded file's level against other files (AudioPlayer::setLevel); every file loads at 1.
    [[nodiscard]] float level() const { return _level; }
    void setLevel(float level);

    // Stops and empties the player and loads the entry's file (nothing for a null entry). The
    // file plays at rate(); the position becomes 0. A null entry keeps the old file's audio
    // player, stopped; it does not sound again until an entry is loaded.
    void loadEntry(const PlaylistEntryPtr &newEntry);
    // Why the last entry given to loadEntry could not be opened; empty when it was, or when
    // none was given.
    [[nodiscard]] const QString &openError() const { return _openError; }

    [[nodiscard]] AudioPlayer *avplayer() const { return _avplayer.get(); }

    // Where failed opens are written; not owned, may be null.
    void setLogger(Logger *logger) { _logger = logger; }
    // Told when an entry's location was replaced because its file had moved.
    void setEntryLocationChangedHandler(std::function<void(const PlaylistEntryPtr &)> handler)
    {
        _entryLocationChanged = std::move(handler);
    }

private:
    // The audio player of an entry no longer loaded (after loadEntry with none) is not sound to
    // start: Play with nothing selected must stay silent.
    bool hasSound() const override { return _avplayer != nullptr && entry() != nullptr; }
    bool soundRunning() const override;
    double soundTime() const override;
    void moveSoundTo(double seconds) override;
    void startSound() override;
    void stopSound() override;

    std::unique_ptr<AudioPlayer> makeAudioPlayer(PlaylistEntry &newEntry);
    void audioPlayerDidFinishPlaying(AudioPlayer &player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AudioPlayer &player, const Error &error) override;

    std::unique_ptr<AudioPlayer> _avplayer;
    float _volume = 0.5f;
    float _level = 1.0f;
    float _rate = 1.0f;
    Logger *_logger = nullptr;
    QString _openError;
    std::function<void(const PlaylistEntryPtr &)> _entryLocationChanged;
};

} // namespace listra
