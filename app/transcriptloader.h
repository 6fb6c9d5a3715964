#pragma once

#include "model/transcript.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QThread;

namespace listra {

// The transcript beside the file loaded in the player, read in the background so that a huge
// or damaged file never holds up the window. Loading another file drops what was under way.
// Main thread only; the result arrives there.
class TranscriptLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranscriptLoader)
public:
    explicit TranscriptLoader(QObject *parent = nullptr);
    // Waits for the reading under way, which a size limit keeps short.
    ~TranscriptLoader() override;

    // Starts reading the transcript beside the audio file (empty: none is wanted).
    void load(const QString &audioPath);
    [[nodiscard]] const QString &audioPath() const { return _audioPath; }
    // Null while it is being read, and when the file has none or it could not be read.
    [[nodiscard]] const std::shared_ptr<const Transcript> &transcript() const { return _transcript; }

signals:
    // The reading for the audio file ended; transcript() holds what it gave. `problem` is empty,
    // or says why the transcript could not be read.
    void loaded(const QString &audioPath, const QString &problem);

private:
    QString _audioPath;
    std::shared_ptr<const Transcript> _transcript;
    quint64 _generation = 0;
    std::vector<QThread *> _threads;
};

} // namespace listra
