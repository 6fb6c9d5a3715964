#pragma once

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace listra {

class AudioPlayer;
class PlayerManager;

// Lets the user hear where a drag of the position is: while scrubbing, plays one-second snippets
// of the file at 1.5x and half the main volume from the main player's position, one after the
// other. Main thread only. A pending snippet keeps its scrubber alive until it has ended; then a
// scrubber that nobody else holds starts no further snippet.
class Scrubber final : public std::enable_shared_from_this<Scrubber> {
public:
    static constexpr float snippetRate = 1.5f;
    static constexpr float volumeFactor = 0.5f;

    // The file is opened for the scrubber's own player; without a file (or when it does not
    // open) scrubbing is silent. mainVolume gives the main volume at each snippet.
    static std::shared_ptr<Scrubber> create(PlayerManager *manager, const std::optional<QUrl> &url,
                                            std::function<float()> mainVolume);
    ~Scrubber();

    [[nodiscard]] bool scrubbing() const { return _scrubbing; }
    void setScrubbing(bool value);

    [[nodiscard]] bool scrubPlaying() const { return _scrubPlaying; }
    [[nodiscard]] AudioPlayer *avPlayer() const { return _avPlayer.get(); }
    [[nodiscard]] double snipTime() const { return _snipTime; }

private:
    Scrubber(PlayerManager *manager, std::function<float()> mainVolume);
    void tick();

    double _snipTime = 1.0;
    PlayerManager *manager;
    bool _scrubbing = false;
    bool _scrubPlaying = false;
    std::unique_ptr<AudioPlayer> _avPlayer;
    std::function<float()> _mainVolume;
};

} // namespace listra
