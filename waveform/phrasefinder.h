#pragma once

#include "common/result.h"
#include "model/phrase.h"
#include "waveform/pauserule.h"
#include "waveform/segmentedreading.h"

#include <QString>

#include <atomic>
#include <vector>

namespace listra {

// The phrases of a file's first audio track: its level envelope in windows of 10 ms, decoded
// the way the waveform is (in parallel segments for a long track), and the pauses in it.
class PhraseFinder final {
public:
    // Runs on the calling thread. Fails with a readable reason when the file cannot be read as
    // audio, or when `cancel` turns true.
    [[nodiscard]] static Result<PhraseList> find(const QString &audioPath, ReadingMode mode,
                                                 const std::atomic<bool> *cancel = nullptr,
                                                 const PauseRule &rule = {});

    struct Envelope {
        std::vector<float> decibels;
        double windowSeconds = 0;
        double totalSeconds = 0;
    };
    // The envelope find() works from.
    [[nodiscard]] static Result<Envelope> envelope(const QString &audioPath, ReadingMode mode,
                                                   const std::atomic<bool> *cancel = nullptr);
};

} // namespace listra
