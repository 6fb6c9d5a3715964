#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace listra {

// Changes the tempo of interleaved float audio while keeping its pitch. At a rate of exactly 1.0
// from a reset the audio passes straight through untouched; once stretching has begun it goes on
// (at whatever rate) until the next reset, so a change of rate never drops or repeats audio.
// Keeps count of the source frames fed so it can tell which source frame the next output
// frame came from. Not thread-safe.
class TimeStretcher final {
public:
    TimeStretcher(int sampleRate, int channels);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher &) = delete;
    TimeStretcher &operator=(const TimeStretcher &) = delete;

    // Empties the stretcher; the next frame fed is the source frame sourceFrame.
    void reset(std::int64_t sourceFrame);
    void setRate(float rate);
    [[nodiscard]] float rate() const { return _rate; }
    [[nodiscard]] bool stretching() const { return _stretching; }

    void put(const float *frames, int count);
    // Pushes out what is still held back at the end of the input.
    void flush();
    [[nodiscard]] int available() const;
    int receive(float *out, int maxFrames);

    // The source frame the next received frame was made from (an estimate while stretching).
    [[nodiscard]] double sourceFrameOfNextOutput() const;
    [[nodiscard]] std::int64_t framesFed() const { return _fed; }

private:
    void beginStretching();

    int _channels;
    int _sampleRate;
    float _rate = 1.0f;
    bool _stretching = false;
    std::int64_t _fed = 0;
    std::unique_ptr<soundtouch::SoundTouch> _soundTouch;
    std::vector<float> _fifo;   // pass-through frames not yet received
    std::size_t _fifoRead = 0;  // samples (not frames) already taken from _fifo
};

} // namespace listra
