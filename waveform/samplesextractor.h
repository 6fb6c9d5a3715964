#pragma once

#include "waveform/levelenvelope.h"
#include "waveform/samplesextractorerror.h"
#include "waveform/segmentedreading.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace listra {

// Where reading starts and how long it goes on; an infinite duration reads to the end.
struct ExtractionTimeRange {
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
};

// Reduces the first audio track of a file to one loudness value per waveform column:
// 0 is full scale, 1 is at or below the noise floor.
class SamplesExtractor final {
public:
    using SuccessCallback =
        std::function<void(const std::vector<float> &levels, const std::optional<QString> &identifier, float sampleMax)>;
    using FailureCallback = std::function<void(const SamplesExtractorError &error, const std::optional<QString> &identifier)>;

    using Mode = ReadingMode;

    // The lower clip limit of every level and the divisor of the final scaling, in dB.
    [[nodiscard]] static float noiseFloor();
    static void setNoiseFloor(float decibels);

    // Errors found before reading (no file, unreadable file, no audio) are reported at once on
    // the calling thread; the rest of the work runs on a worker thread and its result arrives on
    // the main thread. Neither callback is called when desiredNumberOfSamples <= 0.
    static void extractSamples(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                               int desiredNumberOfSamples, SuccessCallback success, FailureCallback failure,
                               std::optional<QString> identifier = std::nullopt, Mode mode = Mode::Parallel);

    struct Levels {
        std::vector<float> levels; // scaled by the noise floor
        float sampleMax = 0.0f;    // dB
        // Set when damaged audio was skipped: what could be decoded is there.
        std::optional<QString> damage;
    };
    struct Silent {};
    using Outcome = std::variant<Levels, SamplesExtractorError, Silent>;

    using Envelope = TrackEnvelope;
    // The whole extraction on the calling thread (what the worker runs). With an envelope and no
    // time range, the same decode fills the envelope the phrases are found in as well.
    [[nodiscard]] static Outcome extractNow(const QString &audioPath, std::optional<ExtractionTimeRange> timeRange,
                                            int desiredNumberOfSamples, Mode mode = Mode::Parallel,
                                            Envelope *envelope = nullptr);
};

} // namespace listra
