#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace listra {

class AudioPlayer;

// A short sound rung at the volume the bell attenuation preference gives. Silent when the sound
// cannot be opened. May be rung from any thread.
class SoundEffect final {
public:
    // A name of the application's sound resources (":/" + name), e.g. "bell.mp3".
    explicit SoundEffect(const QString &name);
    ~SoundEffect();
    SoundEffect(const SoundEffect &) = delete;
    SoundEffect &operator=(const SoundEffect &) = delete;

    void play();

    // 10^(-2a) in single precision: 0 gives full volume, 0.5 a tenth, 1 a hundredth.
    [[nodiscard]] static float volumeForAttenuation(float attenuation);

    [[nodiscard]] AudioPlayer *avplayer() const { return _avplayer.get(); }

private:
    std::unique_ptr<QTemporaryFile> _file; // the decoder reads files, not resources
    std::unique_ptr<AudioPlayer> _avplayer;
};

} // namespace listra
