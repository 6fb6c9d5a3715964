#pragma once

namespace listra {

// The computer's own output device, whose level the main volume drives. Failures are told on
// the standard output, never to the caller.
class SystemVolume {
public:
    virtual ~SystemVolume() = default;

    // Sets the default output device's level (clamped to 0…1), or mutes the device instead for
    // a level below muteThreshold; with `unmute` the level branch also clears the mute.
    virtual void setVolume(float volume, bool unmute) = 0;
    virtual void setMuted(bool muted) = 0;

    static constexpr float muteThreshold = 0.05f;
};

} // namespace listra
