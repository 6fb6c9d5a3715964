#pragma once

#include "model/playlistentry.h"

namespace listra {

class PlayerManagerDelegate;

// What every player back end offers its holders. All calls are made on the main thread.
//
// While nothing sounds, the position is a number the player keeps (the desired time); while
// sound runs it is the engine's clock. Every write of the position stops the sound for a moment
// (suspends), moves the number, tells the delegate and starts the sound again if the user had it
// playing, so played ranges only ever cover what was really heard.
class PlayerManager {
public:
    virtual ~PlayerManager() = default;

    // Read-write properties.

    // Whether the user wants sound running; stays true across a suspension.
    [[nodiscard]] virtual bool isPlaying() const = 0;
    virtual void setIsPlaying(bool value) = 0;

    // The playback position in seconds. Writing suspends, clamps, notifies and resumes.
    [[nodiscard]] virtual double time() const = 0;
    virtual void setTime(double seconds) = 0;

    // The entry being played; null when none. Setting it loads the entry's file.
    [[nodiscard]] virtual PlaylistEntryPtr entry() const = 0;
    virtual void setEntry(const PlaylistEntryPtr &newEntry) = 0;

    // A preview plays without opening or extending played ranges in the entry.
    [[nodiscard]] virtual bool previewing() const = 0;
    virtual void setPreviewing(bool value) = 0;

    // Operations.

    // Begins recorded listening: leaves preview mode, then plays unless suspended.
    virtual void start() = 0;
    // Begins a preview: enters preview mode, then plays unless suspended.
    virtual void preview() = 0;
    // Starts sound at the desired time, opening a played range unless previewing.
    virtual void play() = 0;
    // Stops sound and keeps the position, extending the played range unless previewing.
    virtual void pause() = 0;
    // Stops sound for a position change; the write of time() resumes it.
    virtual void suspend() = 0;

    // The owner to notify; not owned, may be null.
    [[nodiscard]] virtual PlayerManagerDelegate *delegate() const = 0;
    virtual void setDelegate(PlayerManagerDelegate *delegate) = 0;
};

} // namespace listra
