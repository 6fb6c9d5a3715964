#include "app/tagreader.h"

#include <QThread>

#include <atomic>

namespace listra {

struct TagReader::Shared {
    std::atomic<bool> stopped{false};
};

TagReader::TagReader(QObject *parent) : QObject(parent), _shared(std::make_shared<Shared>())
{
    // Tags are read only for what a tool tip may show: one worker, below the window's own work.
    _pool.setMaxThreadCount(1);
    _pool.setThreadPriority(QThread::LowPriority);
}

TagReader::~TagReader()
{
    _shared->stopped = true;
    _pool.clear();
    _pool.waitForDone();
}

void TagReader::read(const PlaylistEntryPtr &entry)
{
    if (!entry || entry->tags() || !_pending.insert(entry.get()).second)
        return;
    const QUrl url = entry->url();
    if (!url.isLocalFile()) {
        deliver(entry, entry.get(), {});
        return;
    }
    // The worker holds the entry only weakly: an entry dropped meanwhile goes on the main thread.
    _pool.start([this, shared = _shared, weak = std::weak_ptr<PlaylistEntry>(entry), key = entry.get(),
                 path = url.toLocalFile()] {
        if (shared->stopped)
            return;
        Result<media::TrackDetails> details = media::readTrackDetails(path);
        media::TrackTags tags = details ? std::move(details.value().tags) : media::TrackTags();
        // The destructor waits for this task, so `this` outlives the call.
        QMetaObject::invokeMethod(
            this, [this, weak, key, tags = std::move(tags)]() mutable { deliver(weak.lock(), key, std::move(tags)); },
            Qt::QueuedConnection);
    });
}

void TagReader::deliver(const PlaylistEntryPtr &entry, const PlaylistEntry *key, media::TrackTags tags)
{
    _pending.erase(key);
    if (!entry || entry->tags())
        return;
    entry->setTags(std::move(tags));
    emit tagsRead(entry);
}

} // namespace listra
