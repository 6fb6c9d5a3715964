#pragma once

#include "model/playlistentry.h"

#include "app/workerpool.h"
#include "common/result.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace listra {

// Adds files and folders without holding up the window. Each URL the user chose becomes its
// candidates: the URL itself and every regular file below it (hidden files and folders skipped,
// symlinks not followed), sorted by path; URLs keep the user's order. Listing and probing run on
// worker threads; entryReady arrives on the adder's thread once per candidate, in candidate order,
// so the handler can pass each straight to Playlist::addEntry. A file that is not audio Listra can
// play is told with passedOver, just before its entryReady, when the user chose it by name or it
// is named like audio; what else a folder holds (covers, documents) is passed over in silence.
class FileAdder final : public QObject {
    Q_OBJECT
public:
    // What makes an entry of a file (PlaylistEntry::probe, unless a test says otherwise).
    using Probe = std::function<Result<PlaylistEntryPtr>(const QUrl &)>;

    explicit FileAdder(QList<QUrl> urls, QObject *parent = nullptr);
    FileAdder(QList<QUrl> urls, Probe probe, QObject *parent = nullptr);
    // Stops; nothing more is delivered. A worker stuck in a read is not waited for (see
    // WorkerPool).
    ~FileAdder() override;

    void start();
    // Stops listing and probing; what was delivered stays. finished(true) follows, queued.
    void cancel();
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool isFinished() const { return _finished; }

signals:
    // `probed` is null when the file cannot be played (a folder, not audio, unreadable).
    void entryReady(const QUrl &url, const listra::PlaylistEntryPtr &probed);
    // Why the file is not added: "a playlist, not audio".
    void passedOver(const QUrl &url, const QString &reason);
    // `total` is 0 while the folders are still being listed.
    void progress(qsizetype done, qsizetype total);
    void finished(bool cancelled);

private:
    struct Shared;

    void listed(QList<QUrl> candidates);
    void probed(qsizetype index, PlaylistEntryPtr entry, QString refusal);
    void deliverReady();
    void finish(bool cancelled);

    QList<QUrl> _urls;
    Probe _probe;
    std::shared_ptr<Shared> _shared;
    WorkerPool _pool;
    // Results are handed over in passes of a few milliseconds, so that a long session (whose
    // every add looks through all entries) leaves the window room to paint between them.
    QTimer _deliveryPass;
    QList<QUrl> _candidates;
    QList<PlaylistEntryPtr> _results;
    QStringList _refusals; // why a candidate was passed over; empty when it is not told
    QList<bool> _done;
    qsizetype _next = 0;
    bool _started = false;
    bool _finished = false;
};

} // namespace listra
