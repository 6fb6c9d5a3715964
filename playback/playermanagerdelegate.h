#pragma once

namespace listra {

// The owner of a player hears from it through these two calls, always on the main thread.
class PlayerManagerDelegate {
public:
    virtual ~PlayerManagerDelegate() = default;

    // The position was written. Sent from inside PlayerManager::setTime while the player is
    // suspended, so reading time() here gives the new position.
    virtual void playerTimeDidChange() = 0;
    // The audio reached the end of the file.
    virtual void playerDidFinishPlaying() = 0;
};

} // namespace listra
