#pragma once

#include "common/result.h"
#include "model/phrase.h"
#include "waveform/readingmode.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace listra {

// The phrases of the files selected during the run, found in the background one file at a time
// and kept in memory. Asking for another file cancels the search under way. Main thread only;
// the results arrive there.
class PhraseCache final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhraseCache)
public:
    explicit PhraseCache(QObject *parent = nullptr);
    // Cancels what is under way and waits for it to stop.
    ~PhraseCache() override;

    // Starts finding the file's phrases unless they are known or being found already, here or
    // by a reading that was announced with expect().
    void request(const QString &audioPath, ReadingMode mode);
    // Another reading of the file (the waveform's) finds its phrases in the same decode: a
    // request for them waits for its offer() instead of decoding the file again.
    void expect(const QString &audioPath);
    // What such a reading found. When it could not find them, a request that waited for them
    // decodes the file itself (and reports why it failed, if it does).
    void offer(const QString &audioPath, const Result<PhraseList> &found);
    // Cancels the search under way unless it is for this file (empty: any search).
    void cancelSearchOtherThan(const QString &audioPath);
    // Null while they are not known. A file whose phrases could not be found has none.
    [[nodiscard]] const PhraseList *phrases(const QString &audioPath) const;

signals:
    void phrasesFound(const QString &audioPath);
    // The file could not be read to the end; it is taken as having no phrases.
    void phrasesFailed(const QString &audioPath, const QString &reason);

private:
    void finished(const QString &audioPath, const Result<PhraseList> &found);
    void cancelSearch();

    QHash<QString, PhraseList> _known;
    QHash<QString, int> _expected; // readings under way elsewhere, by file
    QString _waiting;              // requested, and waiting for such a reading
    ReadingMode _waitingMode = ReadingMode::Sequential;
    QString _searching;
    std::shared_ptr<std::atomic<bool>> _cancel;
    std::vector<QThread *> _threads;
};

} // namespace listra
