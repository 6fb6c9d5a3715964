#pragma once

// Private XDG folders for the tests of the session and the window, and the clean slate each
// test starts from.

#include "model/applocations.h"
#include "model/appstate.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

namespace listra::test {

// The state file and the log live under XDG folders that are read once per process: they point
// into a private folder before anything asks.
inline QTemporaryDir &privateHome()
{
    static QTemporaryDir dir;
    return dir;
}
inline const bool homeIsPrivate = [] {
    qputenv("XDG_DATA_HOME", QFile::encodeName(privateHome().filePath("data")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(privateHome().filePath("state")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateHome().filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(privateHome().filePath("cache")));
    return true;
}();

// No state file, no session kept from an earlier end, no settings.
inline void startWithoutState()
{
    QFile::remove(stateFilePath());
    while (const std::optional<QString> kept = firstRecoveryFilePath())
        QFile::remove(*kept);
    QSettings().clear();
}

} // namespace listra::test
