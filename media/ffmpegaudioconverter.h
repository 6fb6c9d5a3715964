/*
 * Declares the converter that turns interleaved float audio of one fixed rate and channel count
 * into another, holding its output until it is taken.
 */
#pragma once

#include "media/audioconverter.h"

#include <cstddef>
#include <vector>

struct SwrContext;

namespace listra::media {

// AudioConverter over libswresample.
class FfmpegAudioConverter final : public AudioConverter {
public:
    // The only way to get an instance: the constructor is private because the context is opened in
    // a second step that can fail.
    static Result<std::unique_ptr<FfmpegAudioConverter>> create(int inputRate, int inputChannels, int outputRate,
                                                                int outputChannels);
    ~FfmpegAudioConverter() override;
    // Copying is ruled out because the destructor frees _swr, and two owners would free it twice.
    FfmpegAudioConverter(const FfmpegAudioConverter &) = delete;
    FfmpegAudioConverter &operator=(const FfmpegAudioConverter &) = delete;

    Status put(const float *frames, std::int64_t count) override;
    Status flush() override;
    [[nodiscard]] std::int64_t available() const override;
    std::int64_t take(float *out, std::int64_t maxFrames) override;
    Status clear() override;

private:
    FfmpegAudioConverter(int inputRate, int inputChannels, int outputRate, int outputChannels);
    Status openContext();
    Status convert(const float *frames, int count);

    int _inputRate;
    int _inputChannels;
    int _outputRate;
    int _outputChannels;
    SwrContext *_swr = nullptr;
    // Converted samples not yet taken, from _pendingOffset on.
    std::vector<float> _pending;
    // Counted in samples, not frames, and never beyond the size of _pending.
    std::size_t _pendingOffset = 0;
};

} // namespace listra::media
