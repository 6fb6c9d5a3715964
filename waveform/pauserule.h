#pragma once

#include "model/phrase.h"

#include <vector>

namespace listra {

// How the pauses of a recording are told from what is said or played, in its level envelope
// (LevelEnvelope): a pause is a stretch of at least minimumPauseSeconds whose windows all stay
// below a threshold taken from the recording's own level distribution, so that quiet and noisy
// recordings both work. A phrase is what lies between two pauses; a sound too short to be one (a
// click, a knock) between two pauses belongs to the pause.
struct PauseRule {
    double minimumPauseSeconds = 0.25;
    double minimumPhraseSeconds = 0.10;
    // The threshold lies this far above the quiet level (the quietPercentile of the windows)...
    float decibelsAboveQuiet = 12.0f;
    double quietPercentile = 0.10;
    // ...but no higher than halfway up to the loud level: a recording whose level hardly varies
    // (a held tone, constant noise) has no pauses at all.
    double loudPercentile = 0.90;

    // Windows below this level (dB) are quiet; the envelope's floor is always quiet.
    [[nodiscard]] float threshold(const std::vector<float> &decibels) const;

    // The phrases of an envelope of windows of windowSeconds each; the last window may be
    // shorter, the recording ending at totalSeconds. Empty for a recording that is all pause.
    [[nodiscard]] PhraseList phrases(const std::vector<float> &decibels, double windowSeconds,
                                     double totalSeconds) const;
};

} // namespace listra
