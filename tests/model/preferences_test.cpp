/*
 * Checks that an entry's folder text is shortened by the session's prefix if there is one, and
 * otherwise by the default stored in QSettings.
 */
#include "model/playlistentry.h"
#include "model/preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace listra;

TEST(Preferences, DirectoryPrefixInForceIsTheSessionsOwnThenTheDefault)
{
    // Settings and the shared object outlive the test, so both are reset before and after it.
    QSettings().remove(Preferences::shared().directoryPrefixKey);
    const PlaylistEntry entry(QUrl::fromLocalFile("/x/y/z.mp3"));
    Preferences &preferences = Preferences::shared();
    preferences.setSessionDirectoryPrefix(std::nullopt);
    preferences.setDirectoryPrefix("/x");
    EXPECT_EQ(QSettings().value(preferences.directoryPrefixKey).toString(), "/x");
    EXPECT_EQ(entry.directory(), "y/");
    preferences.setSessionDirectoryPrefix(QStringLiteral("/elsewhere"));
    EXPECT_EQ(entry.directory(), "/x/y/"); // the session's prefix wins, even where it does not match
    preferences.setSessionDirectoryPrefix(std::nullopt);
    QSettings().remove(preferences.directoryPrefixKey);
}
