#pragma once

#include "common/result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace listra {

// A file written in full beside its final place and renamed over it only once every write, the
// sync and the close have succeeded. A failure at any step removes the new file at once and
// leaves the old one as it was; every later call then answers the same failure.
//
// Short writes and errors of write(2) are not hidden behind a buffer: on a full disk the first
// write that cannot be stored fails with its reason ("No space left on device").
//
// Reasons name no path: the caller says which file it was writing.
class AtomicFile final {
public:
    // A symlink is followed: the file it names is the one replaced, as editors do.
    explicit AtomicFile(const QString &path);
    ~AtomicFile(); // an uncommitted file is removed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the new file beside the final one, with the old file's permissions when there is one.
    Status open();
    // Appends every byte or fails.
    Status write(QByteArrayView bytes);
    // Overwrites bytes already written (a header whose sizes are known only at the end).
    Status writeAt(qint64 offset, QByteArrayView bytes);
    // Syncs, closes and renames over the final path.
    Status commit();
    // Removes the new file; the old one stays.
    void cancel();

    [[nodiscard]] qint64 bytesWritten() const { return _written; }
    [[nodiscard]] const QString &finalPath() const { return _finalPath; }

    // Removes from folder the new files that writes left behind when their process was killed
    // before the rename: hidden files named after a final file for which belongs() answers
    // true, ours, untouched for a minute and held by no writer (each holds a lock on its file
    // until it is renamed or removed). open() does so for its own final file; the number removed.
    static int removeStaleNewFiles(const QString &folder, const std::function<bool(const QString &)> &belongs);

private:
    // Every byte at the end (offset < 0) or at an offset, or the reason why not.
    Status writeAll(QByteArrayView bytes, qint64 offset);
    Status fail(const QString &reason);
    Status failWithErrno();
    void releaseLock();

    QString _finalPath;
    QString _temporaryPath;
    static constexpr qint64 writebackBytes = qint64(32) << 20;

    int _fd = -1;
    int _lockFd = -1;
    qint64 _written = 0;
    qint64 _writebackFrom = 0; // the first byte not yet handed to the disk
    Status _status;
    bool _committed = false;
};

} // namespace listra
