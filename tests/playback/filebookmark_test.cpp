/*
 * Makes a bookmark for a real file, then moves, copies and deletes files in a temporary folder to
 * see which path the bookmark resolves to. Each step builds on the state the one before left, so
 * their order matters. Unusable input must give no value.
 */
#include "playback/filebookmark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// The file is closed on return, so its full size is on disk for the bookmark calls that follow.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FileBookmarkTest, FindsTheFileWhereverItMovedNearby)
{
    QTemporaryDir dir;
    const QString original = dir.filePath("course/week1/lesson.mp3");
    write(original, QByteArray(1000, 'a'));
    const auto bookmark = FileBookmark::create(original);
    ASSERT_TRUE(bookmark.has_value());
    EXPECT_EQ(FileBookmark::resolve(*bookmark), original);

    // Renamed inside a sibling folder: found by its inode.
    const QString moved = dir.filePath("course/archive/old/renamed.mp3");
    // rename() does not create the target's folder.
    QDir().mkpath(QFileInfo(moved).path());
    ASSERT_TRUE(QFile::rename(original, moved));
    EXPECT_EQ(FileBookmark::resolve(*bookmark), moved);

    // A copy with the same name and size stands in when the original is gone.
    const QString copy = dir.filePath("course/week1/sub/lesson.mp3");
    // Other bytes but the same 1000 of them: content is not compared. Written while the moved file
    // still exists, the copy cannot be given its inode.
    write(copy, QByteArray(1000, 'b'));
    ASSERT_TRUE(QFile::remove(moved));
    EXPECT_EQ(FileBookmark::resolve(*bookmark), copy);

    // Too far to look: nothing.
    EXPECT_EQ(FileBookmark::resolve(*bookmark, 1), std::nullopt);
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_EQ(FileBookmark::resolve(*bookmark), std::nullopt);
}

TEST(FileBookmarkTest, DamagedDataAndNonFilesGiveNothing)
{
    QTemporaryDir dir;
    EXPECT_EQ(FileBookmark::create(dir.path()), std::nullopt);
    EXPECT_EQ(FileBookmark::create(dir.filePath("missing.mp3")), std::nullopt);

    write(dir.filePath("a.mp3"), "x");
    const QByteArray good = *FileBookmark::create(dir.filePath("a.mp3"));
    // The last two come from a good bookmark, one cut in half and one with its first byte
    // replaced.
    for (const QByteArray &bad : {QByteArray(), QByteArray("garbage"), good.left(good.size() / 2),
                                  QByteArray(1, '\xff') + good.mid(1)})
        EXPECT_EQ(FileBookmark::resolve(bad), std::nullopt) << bad.toHex().toStdString();
}

} // namespace
