#pragma once

namespace listra {

// The volume of this program's own sound in the sound server: the level the desktop's mixer
// shows for it beside every other program's. Setting it leaves the output device and the other
// programs alone.
class StreamVolume {
public:
    virtual ~StreamVolume() = default;

    // Sets our stream to the level (clamped to 0…1): its loudest channel goes to the level and
    // the others keep their proportion to it. Below muteThreshold the stream is muted instead and
    // its channels stay where they were; a level at or above it unmutes the stream.
    virtual void setLevel(float level) = 0;

    static constexpr float muteThreshold = 0.05f;
};

} // namespace listra
