#pragma once

#include "waveform/waveformconfiguration.h"

#include <QImage>

#include <optional>
#include <vector>

namespace listra {

// Draws one vertical line per level (0 = full scale, 1 = at or below the noise floor) about
// the configured axis. sampleMax is the loudest level in dB. None when the bitmap cannot be made.
[[nodiscard]] std::optional<QImage> waveformImage(const std::vector<float> &levels, float sampleMax,
                                                  const WaveformConfiguration &configuration);

} // namespace listra
