#pragma once

#include <QString>
#include <QStringList>

namespace listra {

// The session files used last, newest first, kept in the settings for File ▸ Open Recent.
class RecentSessions final {
public:
    static constexpr int maximumCount = 10;

    [[nodiscard]] static QStringList paths();
    static void add(const QString &path);
    static void clear();
};

} // namespace listra
