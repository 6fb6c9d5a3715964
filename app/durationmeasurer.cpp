#include "app/durationmeasurer.h"

#include "media/audioprobe.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace listra {

struct DurationMeasurer::Shared {
    std::atomic<bool> stopped{false};
};

DurationMeasurer::DurationMeasurer(QObject *parent)
    : QObject(parent),
      _shared(std::make_shared<Shared>()),
      // Probing is mostly parsing headers from the page cache; a few at a time keep up with a
      // table being scrolled.
      _pool(*this, std::clamp(QThread::idealThreadCount(), 1, 4))
{
}

DurationMeasurer::~DurationMeasurer()
{
    _shared->stopped = true;
}

void DurationMeasurer::measure(const PlaylistEntryPtr &entry)
{
    if (!entry || !entry->durationNeedsMeasuring() || !_pending.insert(entry.get()).second)
        return;
    const QUrl url = entry->url();
    if (!url.isLocalFile()) {
        deliver(entry, entry.get(), std::nullopt);
        return;
    }
    // The worker holds the entry only weakly: an entry dropped meanwhile (a session closed)
    // goes on the main thread, as it came.
    _pool.start([this, shared = _shared, weak = std::weak_ptr<PlaylistEntry>(entry), key = entry.get(),
                 path = url.toLocalFile()](const WorkerPool::Delivery &handBack) {
        if (shared->stopped)
            return;
        const Result<double> probed = media::probeDurationSeconds(path);
        std::optional<double> seconds;
        if (probed)
            seconds = *probed;
        // Runs only while the measurer is there.
        handBack([this, weak, key, seconds] { deliver(weak.lock(), key, seconds); });
    });
}

void DurationMeasurer::deliver(const PlaylistEntryPtr &entry, const PlaylistEntry *key, std::optional<double> seconds)
{
    _pending.erase(key);
    // The entry may be gone, or have learnt its duration meanwhile (the player opened it).
    if (!entry || !entry->durationNeedsMeasuring())
        return;
    entry->setMeasuredDuration(seconds);
    emit measured(entry);
}

} // namespace listra
