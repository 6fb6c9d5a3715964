#pragma once

#include "common/result.h"

#include <QString>

#include <vector>

namespace listra {

// Draws levels as the main window's waveform (black on the window's faint background) and
// writes them as a PNG file of width × height pixels, whole or not at all (an old file stays when
// the disk is full; the answer names the file and the reason). The drawing is a module of its own
// (listra-waveform-png.so), loaded on the first call, so that a program that only reads levels
// starts without Qt's GUI library and all it brings.
// noiseFloor is the level, in dB, that the levels were measured against.
[[nodiscard]] Status writeWaveformPng(const std::vector<float> &levels, float sampleMax, float noiseFloor, int width,
                                      int height, const QString &path);

} // namespace listra
