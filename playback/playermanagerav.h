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
    PlayerManagerAV(const PlayerManagerAV &) = delete;
    PlayerManagerAV &operator=(const PlayerManagerAV &) = delete;

    // PlayerManager
    [[nodiscard]] bool isPlaying() const override { return _isPlaying; }
    void setIsPlaying(bool value) override { _isPlaying = value; }
    [[nodiscard]] double time() const override;
    void setTime(double seconds) override;
    [[nodiscard]] PlaylistEntryPtr entry() const override { return _entry; }
    void setEntry(const PlaylistEntryPtr &newEntry) override { loadEntry(newEntry); }
    [[nodiscard]] bool previewing() const override { return _previewing; }
    void setPreviewing(bool value) override { _previewing = value; }
    void start() override;
    void preview() override;
    void play() override;
    void pause() override;
    void suspend() override;
    [[nodiscard]] PlayerManagerDelegate *delegate() const override { return _delegate; }
    void setDelegate(PlayerManagerDelegate *delegate) override { _delegate = delegate; }

    // Seconds; 10 when nothing is loaded.
    [[nodiscard]] double duration() const;
    // 1.0 when nothing is loaded; writing without a loaded file does nothing.
    [[nodiscard]] float rate() const;
    void setRate(float rate);
    [[nodiscard]] float volume() const { return _volume; }
    void setVolume(float volume);

    // Stops and empties the player and loads the entry's file (nothing for a null entry). The
    // rate of the previous file is kept; the position becomes 0.
    void loadEntry(const PlaylistEntryPtr &newEntry);

    [[nodiscard]] bool suspended() const { return _suspended; }
    [[nodiscard]] double desiredTime() const { return _desiredTime; }
    [[nodiscard]] AudioPlayer *avplayer() const { return _avplayer.get(); }

    // Where failed opens are written; not owned, may be null.
    void setLogger(Logger *logger) { _logger = logger; }
    // Told when an entry's location was replaced because its file had moved.
    void setEntryLocationChangedHandler(std::function<void(const PlaylistEntryPtr &)> handler)
    {
        _entryLocationChanged = std::move(handler);
    }

private:
    std::unique_ptr<AudioPlayer> makeAudioPlayer(PlaylistEntry &newEntry);
    void stopAndRecord();
    void resume();
    void audioPlayerDidFinishPlaying(AudioPlayer &player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AudioPlayer &player, const Error &error) override;

    PlaylistEntryPtr _entry;
    std::unique_ptr<AudioPlayer> _avplayer;
    bool _suspended = false;
    double _desiredTime = 0;
    bool _previewing = true;
    PlayerManagerDelegate *_delegate = nullptr;
    bool _isPlaying = false;
    float _volume = 0.5f;
    Logger *_logger = nullptr;
    std::function<void(const PlaylistEntryPtr &)> _entryLocationChanged;
};

} // namespace listra
