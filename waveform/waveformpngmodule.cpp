// The module behind writeWaveformPng: the one place of the waveform's drawing that a program
// without Qt's GUI library reaches.

#include "waveform/samplesextractor.h"
#include "waveform/waveformconfiguration.h"
#include "waveform/waveformimage.h"

#include <QString>

#include <cstddef>

// noiseFloor is the caller's SamplesExtractor::noiseFloor(): the module has a copy of its own.
extern "C" __attribute__((visibility("default"))) int listra_write_waveform_png(const float *levels, std::size_t count,
                                                                               float sampleMax, float noiseFloor,
                                                                               int width, int height,
                                                                               const char *utf8Path)
{
    listra::SamplesExtractor::setNoiseFloor(noiseFloor);
    const std::vector<float> values(levels, levels + count);
    const auto configuration = listra::WaveformConfiguration::mainWindow(QSizeF(width, height));
    const auto image = listra::waveformImage(values, sampleMax, configuration);
    if (!image || !image->save(QString::fromUtf8(utf8Path), "PNG"))
        return 1;
    return 0;
}
