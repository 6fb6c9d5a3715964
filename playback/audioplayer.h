#pragma once

#include "common/result.h"
#include "playback/audiosource.h"
#include "playback/playratelimits.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace listra {

class AudioPlayerDelegate;

// Plays one local audio file through the shared output: decoding runs on a thread of its own
// into a buffer the output reads from, and a pitch-preserving time-stretch sits between the two
// when the rate is not 1. Controlled from the thread it lives in; the delegate hears about the
// end of the file and decode errors there.
class AudioPlayer final : public QObject, private AudioSource {
    Q_OBJECT
public:
    static constexpr float minimumRate = PlayRateLimits::minimum;
    static constexpr float maximumRate = PlayRateLimits::maximum;

    // Fails with a readable text when the file is missing, unreadable or not audio.
    static Result<std::unique_ptr<AudioPlayer>> create(const QString &localPath);
    ~AudioPlayer() override;

    // Fills the buffer from the current position so that play starts at once.
    void prepareToPlay();
    bool play();
    // Stops the sound after a fade-out of 5 ms (or one block, if that is shorter), so that it
    // does not end with a click; a jump while playing fades out the same way. The position
    // becomes the end of what was sent to the device (which still plays out), fade included, so
    // playing again continues without a repeat or a gap.
    void stop();
    void pause() { stop(); }
    [[nodiscard]] bool isPlaying() const;

    // Seconds. While playing, the position of the sample being heard now.
    [[nodiscard]] double currentTime() const;
    void setCurrentTime(double seconds);
    [[nodiscard]] double duration() const { return _duration; }

    // Played at rate() only when enableRate is set; clamped to [minimumRate, maximumRate].
    [[nodiscard]] float rate() const { return _rate; }
    void setRate(float rate);
    [[nodiscard]] bool enableRate() const { return _enableRate; }
    void setEnableRate(bool enable);

    [[nodiscard]] float volume() const { return _volume; }
    void setVolume(float volume);
    // A factor on the volume that levels files against each other (their ReplayGain): 1 plays
    // the file as recorded, more amplifies it. Clamped to [0, maximumLevel].
    static constexpr float maximumLevel = 16.0f;
    [[nodiscard]] float level() const { return _level; }
    void setLevel(float level);

    [[nodiscard]] AudioPlayerDelegate *delegate() const { return _delegate; }
    void setDelegate(AudioPlayerDelegate *delegate) { _delegate = delegate; }

    // The source this player renders as, as the output's tap names it.
    [[nodiscard]] const AudioSource *outputSource() const { return this; }

private:
    class Engine;
    explicit AudioPlayer(std::unique_ptr<Engine> engine);
    RenderedBlocks render(float *mix, int frames, std::int64_t heardAt) override;
    void issueSeek(double seconds);
    void endReached(quint64 session, bool successfully);
    void decodeFailed(quint64 session, const QString &message);

    std::unique_ptr<Engine> _engine;
    QPointer<AudioPlayer> _self;  // for calls posted from the engine's threads
    AudioPlayerDelegate *_delegate = nullptr;
    double _duration = 0;
    double _stoppedTime = 0;      // the position while not playing
    bool _seekBeforePlay = true;  // the buffer does not start at _stoppedTime
    float _rate = 1.0f;
    bool _enableRate = false;
    float _volume = 1.0f;
    float _level = 1.0f;
    bool _registered = false;
};

} // namespace listra
