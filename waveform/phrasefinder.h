#pragma once

#include "common/result.h"
#include "model/phrase.h"
#include "waveform/levelenvelope.h"
#include "waveform/pauserule.h"
#include "waveform/readingmode.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace listra {

// The phrases of a file's first audio track: its level envelope in windows of 5 ms, decoded
// the way the waveform is (in parallel segments for a long track), and the pauses in it.
class PhraseFinder final {
public:
    // Runs on the calling thread. Fails with a readable reason when the file cannot be read as
    // audio, or when `cancel` turns true.
    [[nodiscard]] static Result<PhraseList> find(const QString &audioPath, ReadingMode mode,
                                                 const std::atomic<bool> *cancel = nullptr,
                                                 const PauseRule &rule = {});

    using Envelope = TrackEnvelope;
    // The envelope find() works from.
    [[nodiscard]] static Result<Envelope> envelope(const QString &audioPath, ReadingMode mode,
                                                   const std::atomic<bool> *cancel = nullptr);

    // The frames of one envelope window at a sample rate.
    [[nodiscard]] static std::int64_t windowFramesAt(int sampleRate);
};

} // namespace listra
