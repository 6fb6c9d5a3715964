#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace listra {

// What tells that a file was changed since it was last read or written: its modification time
// and its size.
struct FileStamp {
    QDateTime modified;
    qint64 sizeBytes = -1;

    // The file as it is on disk now; none when there is no such file.
    [[nodiscard]] static std::optional<FileStamp> of(const QString &path);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace listra
