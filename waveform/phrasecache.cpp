/*
 * Keeps the phrases of each file once they are found, either by a worker thread started here or by
 * a reading elsewhere that hands them to offer(). request() starts a worker, or waits if expect()
 * announced such a reading. Workers post their results back to this object's thread, so the tables
 * need no lock; the cancel flag is what both sides share. _searching and _cancel are set and
 * cleared together.
 */
#include "waveform/phrasecache.h"

#include "waveform/phrasefinder.h"

#include <QThread>

#include <algorithm>

namespace listra {

PhraseCache::PhraseCache(QObject *parent) : QObject(parent) {}

PhraseCache::~PhraseCache()
{
    cancelSearch();
    // Cancelled workers stay listed until they end, so this waits for them too; their code uses
    // this object.
    for (QThread *thread : _threads) {
        thread->wait();
        delete thread;
    }
}

void PhraseCache::cancelSearch()
{
    if (_cancel)
        _cancel->store(true);
    // The worker holds its own reference, so the flag outlives this reset.
    _cancel.reset();
    _searching.clear();
}

void PhraseCache::cancelSearchOtherThan(const QString &audioPath)
{
    if (_searching != audioPath)
        cancelSearch();
    if (_waiting != audioPath)
        _waiting.clear();
}

void PhraseCache::expect(const QString &audioPath)
{
    if (!audioPath.isEmpty() && !_known.contains(audioPath))
        ++_expected[audioPath];
}

void PhraseCache::offer(const QString &audioPath, const Result<PhraseList> &found)
{
    // Two expect() calls need two offers: after a first failure the count is 1 and the request
    // goes on waiting. The entry must be gone before request() is called below, or it would wait
    // again.
    if (auto expected = _expected.find(audioPath); expected != _expected.end() && --expected.value() <= 0)
        _expected.erase(expected);
    if (_known.contains(audioPath))
        return;
    if (!found) {
        if (_waiting == audioPath && !_expected.contains(audioPath)) {
            _waiting.clear();
            request(audioPath, _waitingMode);
        }
        return;
    }
    if (_searching == audioPath)
        cancelSearch();
    if (_waiting == audioPath)
        _waiting.clear();
    _known.insert(audioPath, found.value());
    emit phrasesFound(audioPath);
}

void PhraseCache::request(const QString &audioPath, ReadingMode mode)
{
    if (_known.contains(audioPath) || (!_searching.isEmpty() && _searching == audioPath))
        return;
    cancelSearch();
    _waiting.clear();
    if (audioPath.isEmpty())
        return;
    if (_expected.contains(audioPath)) {
        _waiting = audioPath;
        _waitingMode = mode;
        return;
    }
    _searching = audioPath;
    _cancel = std::make_shared<std::atomic<bool>>(false);
    QThread *worker = QThread::create([this, audioPath, mode, cancel = _cancel] {
        Result<PhraseList> found = PhraseFinder::find(audioPath, mode, cancel.get());
        if (cancel->load())
            return;
        // Posted to this object: dropped if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, audioPath, found = std::move(found)] { finished(audioPath, found); }, Qt::QueuedConnection);
    });
    _threads.push_back(worker);
    connect(worker, &QThread::finished, this, [this, worker] {
        std::erase(_threads, worker);
        worker->deleteLater();
    });
    worker->start(QThread::LowPriority);
}

const PhraseList *PhraseCache::phrases(const QString &audioPath) const
{
    const auto found = _known.constFind(audioPath);
    return found == _known.constEnd() ? nullptr : &found.value();
}

void PhraseCache::finished(const QString &audioPath, const Result<PhraseList> &found)
{
    // A result may already have been queued when its search was cancelled; it is dropped here.
    if (audioPath != _searching)
        return;
    _searching.clear();
    _cancel.reset();
    // A failure is stored as an empty list, so a later request returns at once instead of decoding
    // the file again.
    _known.insert(audioPath, found ? found.value() : PhraseList{});
    if (found)
        emit phrasesFound(audioPath);
    else
        emit phrasesFailed(audioPath, found.errorMessage());
}

} // namespace listra
