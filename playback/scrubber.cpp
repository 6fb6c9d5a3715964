/*
 * Scrubbing runs as a chain: switching it on calls tick, which starts a snippet and a one-shot
 * timer, and the timer pauses the sound and calls tick again. The chain ends when tick finds
 * scrubbing off.
 */
#include "playback/scrubber.h"

#include "playback/audioplayer.h"
#include "playback/playermanager.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace listra {

std::shared_ptr<Scrubber> Scrubber::create(PlayerManager *manager, const std::optional<QUrl> &url,
                                           std::function<float()> mainVolume)
{
    // The constructor is private, so std::make_shared cannot reach it; tick needs a shared_ptr
    // owner for shared_from_this.
    std::shared_ptr<Scrubber> scrubber(new Scrubber(manager, std::move(mainVolume)));
    if (url && url->isLocalFile()) {
        auto player = AudioPlayer::create(url->toLocalFile());
        if (player)
            scrubber->_avPlayer = std::move(player).value();
    }
    return scrubber;
}

Scrubber::Scrubber(PlayerManager *player, std::function<float()> mainVolume)
    : manager(player), _mainVolume(std::move(mainVolume))
{
}

Scrubber::~Scrubber() = default;

void Scrubber::setScrubbing(bool value)
{
    _scrubbing = value;
    // Switching off does not cut a running snippet; its timer still pauses it.
    tick();
}

void Scrubber::tick()
{
    // _scrubPlaying keeps a repeated switch-on from starting a second chain.
    if (!_scrubbing || _scrubPlaying || !manager || !_avPlayer)
        return;
    const double t = manager->time();
    _avPlayer->setCurrentTime(t);
    const float main = _mainVolume ? _mainVolume() : 1.0f;
    // NaN would pass through std::clamp, so it becomes silence; a main volume of 0.8 gives 0.4.
    const float volume = std::isnan(main) ? 0.0f : std::clamp(main * volumeFactor, 0.0f, 1.0f);
    _avPlayer->setVolume(volume);
    _avPlayer->setEnableRate(true);
    _avPlayer->setRate(snippetRate);
    _avPlayer->play();
    _scrubPlaying = true;
    QTimer::singleShot(std::chrono::milliseconds(static_cast<int>(_snipTime * 1000)), [self = shared_from_this()] {
        if (self->_avPlayer)
            self->_avPlayer->pause();
        // Cleared before tick, which would otherwise return at once.
        self->_scrubPlaying = false;
        // A scrubber nobody holds any more (its entry was replaced) stops here instead of
        // keeping itself alive and sounding for as long as scrubbing was left on.
        if (self.use_count() > 1)
            self->tick();
    });
}

} // namespace listra
