#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace listra {

// Remembers a file so that it can be found again after it was moved or renamed: its path and
// identity (device, inode, size, name) in a small format of our own. Resolving looks at the old
// path and then, within a bounded number of directory entries, at the old folder, its parent and
// their subfolders.
class FileBookmark final {
public:
    static constexpr int defaultSearchLimit = 5000;

    // Nothing when the path does not name a regular file.
    [[nodiscard]] static std::optional<QByteArray> create(const QString &path);
    // The file's present path; nothing for damaged data or when no such file was found.
    [[nodiscard]] static std::optional<QString> resolve(const QByteArray &data,
                                                        int searchLimit = defaultSearchLimit);
};

} // namespace listra
