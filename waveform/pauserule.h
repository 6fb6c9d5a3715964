#pragma once

#include "model/phrase.h"

#include <vector>

namespace listra {

// How the pauses of a recording are told from what is said or played, in its level envelope
// (LevelEnvelope): a pause is a stretch of at least minimumPauseSeconds whose windows all stay
// below a threshold taken from the recording's own level distribution, so that quiet and noisy
// recordings both work. A phrase is what lies between two pauses; a sound too short to be one (a
// click, a knock) or too quiet to be one (a breath) between two pauses belongs to the pause.
struct PauseRule {
    double minimumPauseSeconds = 0.25;
    double minimumPhraseSeconds = 0.10;
    // The threshold lies this far above the quiet level (the quietPercentile of the windows)...
    float decibelsAboveQuiet = 12.0f;
    double quietPercentile = 0.10;
    // ...but no higher than halfway up to the loud level: a recording whose level hardly varies
    // (a held tone, constant noise) has no pauses at all...
    double loudPercentile = 0.90;
    // ...and no lower than this far under the loud level: where the pauses are digital silence,
    // what a lossy encoder leaves ringing around the sound is not sound.
    float thresholdBelowLoud = 45.0f;
    // A phrase comes within this much of the loud level somewhere; quieter bursts (a breath, a
    // chair) are part of the pause around them.
    float phraseReachBelowLoud = 20.0f;
    // The edges of a phrase reach out into the pause, by at most edgeSeconds and never into the
    // phrase next to it, while the level stays this far above the quiet level (or this far under
    // the loud one, whichever is higher): a soft first consonant over noise is not cut off.
    double edgeSeconds = 0.15;
    float edgeAboveQuiet = 6.0f;
    float edgeBelowLoud = 50.0f;

    struct Levels {
        float quiet = 0;
        float loud = 0;
        float threshold = 0; // windows below it are quiet; the envelope's floor is always quiet
        float edge = 0;      // the level the edges of a phrase reach out to
    };
    [[nodiscard]] Levels levels(const std::vector<float> &decibels) const;

    // The phrases of an envelope of windows of windowSeconds each; the last window may be
    // shorter, the recording ending at totalSeconds. Empty for a recording that is all pause.
    [[nodiscard]] PhraseList phrases(const std::vector<float> &decibels, double windowSeconds,
                                     double totalSeconds) const;
};

} // namespace listra
