/*
 * Turns a playlist entry into a picture on the view, with one level requested per pixel of width.
 * Each load takes a new generation number, and a finished extraction is drawn only if its number
 * is still current.
 */
#include "waveform/waveformloader.h"

#include "waveform/samplesextractor.h"
#include "waveform/waveformconfiguration.h"
#include "waveform/waveformimage.h"
#include "waveform/waveformview.h"

#include <QPointer>
#include <QTextStream>

namespace listra {

WaveformLoader::WaveformLoader(WaveformView &view, QObject *parent) : QObject(parent), _view(view) {}

WaveformLoader::~WaveformLoader() = default;

void WaveformLoader::load(const PlaylistEntryPtr &entry)
{
    _view.clearImage();
    // Raised before the early returns, so loading null or into an empty area also discards a
    // result still on its way.
    const quint64 generation = ++_generation;
    if (!entry)
        return;
    const QSize size = _view.imageArea().size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QColor color = _view.palette().color(QPalette::Highlight);
    const SamplesExtractor::Mode mode = readingModeForDuration(entry->duration());
    QPointer<WaveformLoader> self(this);
    SamplesExtractor::extractSamples(
        entry->url().toLocalFile(), std::nullopt, size.width(),
        [self, generation, size, color](const std::vector<float> &levels, const std::optional<QString> &, float sampleMax) {
            // The QPointer becomes null once the loader is destroyed, so it has to be tested
            // before the generation is read through it.
            if (!self || generation != self->_generation)
                return;
            if (std::optional<QImage> image = waveformImage(levels, sampleMax,
                                                            WaveformConfiguration::mainWindow(QSizeF(size), color)))
                self->_view.setImage(*image);
        },
        [](const SamplesExtractorError &error, const std::optional<QString> &) {
            QTextStream(stdout) << error.description() << Qt::endl;
        }, std::nullopt, mode);
}

} // namespace listra
