// The module behind writeWaveformPng: the one place of the waveform's drawing that a program
// without Qt's GUI library reaches.

#include "waveform/samplesextractor.h"
#include "waveform/waveformconfiguration.h"
#include "waveform/waveformimage.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Encodes the picture into a buffer from malloc that the caller frees; the caller writes the file,
// with the checks on every write that a full disk needs. Answers 0 when there is nothing to draw
// or the encoder fails.
// noiseFloor is the caller's SamplesExtractor::noiseFloor(): the module has a copy of its own.
extern "C" __attribute__((visibility("default"))) int listra_encode_waveform_png(const float *levels, std::size_t count,
                                                                                float sampleMax, float noiseFloor,
                                                                                int width, int height, char **png,
                                                                                std::size_t *pngSize)
{
    listra::SamplesExtractor::setNoiseFloor(noiseFloor);
    const std::vector<float> values(levels, levels + count);
    const auto configuration = listra::WaveformConfiguration::mainWindow(QSizeF(width, height));
    const auto image = listra::waveformImage(values, sampleMax, configuration);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!image || !buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG"))
        return 0;
    *png = static_cast<char *>(std::malloc(std::size_t(bytes.size())));
    if (!*png)
        return 0;
    std::memcpy(*png, bytes.constData(), std::size_t(bytes.size()));
    *pngSize = std::size_t(bytes.size());
    return 1;
}
