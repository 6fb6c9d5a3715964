#pragma once

#include "app/workerpool.h"
#include "model/playlistentry.h"

#include <QObject>

#include <memory>
#include <optional>
#include <unordered_set>

namespace listra {

// Measures the durations nobody knows yet on worker threads, as adding files does, so that no
// audio file is opened on the main thread while the table paints. Each entry is measured once:
// its result (a duration, or none for a file that cannot be measured) is stored in the entry on
// the main thread and then announced.
class DurationMeasurer final : public QObject {
    Q_OBJECT
public:
    explicit DurationMeasurer(QObject *parent = nullptr);
    // Stops; nothing more is delivered. A worker stuck in a read is not waited for (see
    // WorkerPool).
    ~DurationMeasurer() override;

    // Queues the entry unless its duration is known, found unmeasurable or already queued.
    void measure(const PlaylistEntryPtr &entry);
    [[nodiscard]] bool isIdle() const { return _pending.empty(); }

signals:
    void measured(const listra::PlaylistEntryPtr &entry);

private:
    struct Shared;

    void deliver(const PlaylistEntryPtr &entry, const PlaylistEntry *key, std::optional<double> seconds);

    std::shared_ptr<Shared> _shared;
    WorkerPool _pool;
    std::unordered_set<const PlaylistEntry *> _pending;
};

} // namespace listra
