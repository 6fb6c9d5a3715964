#pragma once

#include <QString>
#include <QTemporaryDir>

namespace listra::test {

// A folder in which files cannot grow, as on a full disk. Where this process may mount one
// (root), it is a small tmpfs that fill() fills to its last byte, so writes fail with ENOSPC;
// elsewhere it is an ordinary folder and fill() sets this process's file size limit to 0 with
// SIGXFSZ ignored, so writes fail with EFBIG. Programs started while full inherit either.
class FullDisk final {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    [[nodiscard]] bool isValid() const { return _dir.isValid(); }
    [[nodiscard]] QString path() const { return _path; }
    [[nodiscard]] QString filePath(const QString &name) const { return _path + u'/' + name; }
    [[nodiscard]] bool isTmpfs() const { return _mounted; }

    void fill();
    void drain();
    // The names in the folder, the filler left out: what a failed write left behind.
    [[nodiscard]] QStringList entries() const;

private:
    QTemporaryDir _dir;
    QString _path;
    bool _mounted = false;
    bool _full = false;
};

} // namespace listra::test
