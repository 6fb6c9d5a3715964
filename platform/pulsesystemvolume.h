#pragma once

#include "platform/systemvolume.h"

#include <memory>

namespace listra {

// The default sink of the PulseAudio server (PipeWire's pulse server on current desktops) as
// the system output device; its index is the device number shown in the messages.
//
// Calls return at once: each is carried out in order on libpulse's own thread, one connection
// kept for the life of the object and made again when the server has gone. Without a server a
// call says "Unable to get default audio device" and changes nothing.
class PulseSystemVolume final : public SystemVolume {
public:
    PulseSystemVolume();
    // Waits a moment for the calls still under way, so a last change before quitting is kept.
    ~PulseSystemVolume() override;
    PulseSystemVolume(const PulseSystemVolume &) = delete;
    PulseSystemVolume &operator=(const PulseSystemVolume &) = delete;

    void setVolume(float volume, bool unmute) override;
    void setMuted(bool muted) override;

    // Blocks until every call made so far has been carried out; false if that took longer.
    bool waitUntilDone(int timeoutMs);

    // Loads libpulse ahead of the first call; any thread.
    static void preload();

private:
    class Engine;
    // Made at the first call; null (and said) when libpulse cannot be loaded.
    Engine *engine();

    std::unique_ptr<Engine> _engine;
};

} // namespace listra
