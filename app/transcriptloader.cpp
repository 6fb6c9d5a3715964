/*
 * Reads each transcript on a thread of its own and passes the result, or the reason for failure,
 * to the object's thread in a queued call. Readings may overlap: a newer load() doesn't stop an
 * older thread, but the older generation number makes its result ignored.
 */
#include "app/transcriptloader.h"

#include "model/transcriptreader.h"

#include <QThread>

#include <algorithm>

namespace listra {

TranscriptLoader::TranscriptLoader(QObject *parent) : QObject(parent) {}

TranscriptLoader::~TranscriptLoader()
{
    // The threads listed are those whose end has not been handled yet; each must have stopped
    // before its QThread is deleted.
    for (QThread *thread : _threads) {
        thread->wait();
        delete thread;
    }
}

void TranscriptLoader::load(const QString &audioPath)
{
    const quint64 generation = ++_generation;
    _audioPath = audioPath;
    _transcript.reset();
    if (audioPath.isEmpty())
        return;
    QThread *worker = QThread::create([this, audioPath, generation] {
        const QString path = transcriptPathFor(audioPath);
        // Having no transcript is no error: the signal carries an empty problem, and the
        // transcript stays null.
        if (path.isEmpty()) {
            QMetaObject::invokeMethod(
                this, [this, audioPath, generation] {
                    if (generation == _generation)
                        emit loaded(audioPath, QString());
                }, Qt::QueuedConnection);
            return;
        }
        Result<Transcript> read = readTranscript(path);
        std::shared_ptr<const Transcript> transcript;
        QString problem;
        if (read)
            transcript = std::make_shared<const Transcript>(std::move(read).value());
        else
            problem = read.errorMessage();
        // Posted to this object: dropped if it is gone by then, ignored if another file came first.
        QMetaObject::invokeMethod(
            this, [this, audioPath, generation, transcript = std::move(transcript), problem] {
                if (generation != _generation)
                    return;
                _transcript = transcript;
                emit loaded(audioPath, problem);
            }, Qt::QueuedConnection);
    });
    _threads.push_back(worker);
    // Connected before the start, so that even a very short reading is noticed. The signal comes
    // from the worker, so the handler is queued and the list changes on this object's thread only.
    connect(worker, &QThread::finished, this, [this, worker] {
        std::erase(_threads, worker);
        worker->deleteLater();
    });
    worker->start(QThread::LowPriority);
}

} // namespace listra
