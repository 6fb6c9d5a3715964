#pragma once

#include "common/result.h"

namespace listra {

class AudioPlayer;

// Hears from an AudioPlayer, on the thread the player lives in (the main thread).
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The last sample of the file has been played (successfully false after a decode error).
    virtual void audioPlayerDidFinishPlaying(AudioPlayer &player, bool successfully) = 0;
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer &player, const Error &error) = 0;
};

} // namespace listra
