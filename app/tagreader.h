#pragma once

#include "model/playlistentry.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <unordered_set>

namespace listra {

// Reads the tags of entries the table shows on a worker thread, so that the Title cells' tool
// tips have them and no file is opened on the main thread while the table paints. Each entry is
// read once: its tags (empty for a file without any, or that cannot be read) are stored in the
// entry on the main thread and then announced.
class TagReader final : public QObject {
    Q_OBJECT
public:
    explicit TagReader(QObject *parent = nullptr);
    // Stops and waits for the worker; nothing more is delivered.
    ~TagReader() override;

    // Queues the entry unless its tags are known or it is queued already.
    void read(const PlaylistEntryPtr &entry);
    [[nodiscard]] bool isIdle() const { return _pending.empty(); }

signals:
    void tagsRead(const listra::PlaylistEntryPtr &entry);

private:
    struct Shared;

    void deliver(const PlaylistEntryPtr &entry, const PlaylistEntry *key, media::TrackTags tags);

    std::shared_ptr<Shared> _shared;
    QThreadPool _pool;
    std::unordered_set<const PlaylistEntry *> _pending;
};

} // namespace listra
