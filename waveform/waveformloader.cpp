/*
 * Turns a playlist entry into a picture without blocking the GUI. Each load takes a new generation
 * number, gathers what it needs from the view, and starts a thread that extracts the levels and,
 * when wanted, the phrases. The outcome is queued back to the application's thread, where phrases
 * go to the cache and the picture goes to the view only if no later load has begun.
 */
#include "waveform/waveformloader.h"

#include "waveform/pauserule.h"
#include "waveform/phrasecache.h"
#include "waveform/samplesextractor.h"
#include "waveform/waveformconfiguration.h"
#include "waveform/waveformimage.h"
#include "waveform/waveformview.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

namespace listra {

WaveformLoader::WaveformLoader(WaveformView &view, QObject *parent) : QObject(parent), _view(view) {}

WaveformLoader::~WaveformLoader() = default;

void WaveformLoader::load(const PlaylistEntryPtr &entry)
{
    _view.clearImage();
    // Raised before the early returns, so a null entry or an empty view also outdates the readings
    // still running.
    const quint64 generation = ++_generation;
    if (!entry)
        return;
    const QSize size = _view.imageArea().size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Taken here, with the size, because the worker must not touch a widget.
    const QColor color = _view.palette().color(QPalette::Highlight);
    const SamplesExtractor::Mode mode = readingModeForDuration(entry->duration());
    const QString path = entry->url().toLocalFile();
    const bool withPhrases = _phrases && !_phrases->phrases(path);
    if (withPhrases)
        _phrases->expect(path);

    // A worker of its own per file, as the extractor's: a reading for a file no longer shown
    // runs to its end, and its phrases still serve.
    QPointer<WaveformLoader> self(this);
    QThread *worker = QThread::create([self, path, size, color, mode, generation, withPhrases]() mutable {
        SamplesExtractor::Envelope envelope;
        SamplesExtractor::Outcome outcome =
            SamplesExtractor::extractNow(path, std::nullopt, size.width(), mode, withPhrases ? &envelope : nullptr);
        // Starts as an error, so a failed extraction still gives the cache an answer to the expect
        // above.
        Result<PhraseList> phrases = Error{QStringLiteral("the waveform could not be read")};
        if (withPhrases && std::holds_alternative<SamplesExtractor::Levels>(outcome))
            phrases = PauseRule{}.phrases(envelope.decibels, envelope.windowSeconds, envelope.totalSeconds);
        // Posted to the application and checked there: the loader may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), path, size, color, generation, withPhrases, outcome = std::move(outcome),
             phrases = std::move(phrases)] {
                // Printed even when the loader is gone or another file has been loaded since.
                if (const auto *error = std::get_if<SamplesExtractorError>(&outcome))
                    QTextStream(stdout) << error->description() << Qt::endl;
                if (!self)
                    return;
                // Offered before the generation check, so an outdated reading still fills the
                // cache, which is tested again as it may have been deleted meanwhile.
                if (withPhrases && self->_phrases)
                    self->_phrases->offer(path, phrases);
                const auto *levels = std::get_if<SamplesExtractor::Levels>(&outcome);
                // If file A loads as 1 and B as 2, A's late result finds 1 against 2 and is not
                // drawn.
                if (generation != self->_generation || !levels)
                    return;
                // Drawn here: painting belongs to the thread of the GUI application.
                if (std::optional<QImage> image = waveformImage(levels->levels, levels->sampleMax,
                                                                WaveformConfiguration::mainWindow(QSizeF(size), color)))
                    self->_view.setImage(*image);
            },
            Qt::QueuedConnection);
    });
    // The thread has no parent, so it deletes itself; connected before the start so that the
    // signal cannot be missed.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace listra
