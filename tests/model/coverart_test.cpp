/*
 * Checks where coverArtFor finds a picture for an audio file: embedded in it, beside it, or
 * refused for its size. SetUp points the cache at a fresh temporary directory and has ffmpeg draw
 * a small JPEG, from which the tests build their media files. They then compare the returned path
 * and problem text with what really lies on disk, including whether a cache folder came into
 * being.
 */
#include "model/coverart.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;

namespace {

class CoverArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        picture = dir.filePath("picture.jpg");
        ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "color=c=green:s=48x48", "-frames:v", "1", picture}));
    }
    void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

    // Copies the picture stream instead of encoding it again, so the embedded bytes stay equal to
    // picture.jpg, which the byte comparison relies on. Returns an empty string when ffmpeg fails,
    // for the caller to assert on.
    QString tagged(const QString &name) const
    {
        const QString file = dir.filePath(name);
        if (!test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-i", picture, "-map", "0", "-map", "1", "-c:v", "copy", file}))
            return {};
        return file;
    }

    QTemporaryDir dir;
    QString picture;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(CoverArtTest, AnEmbeddedPictureIsWrittenOnceIntoTheCacheForEveryFileThatHoldsIt)
{
    const QString first = tagged("one.mp3");
    const QString second = tagged("two.mp3");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    const CoverArt art = coverArtFor(first, true);
    ASSERT_TRUE(art.path) << art.problem.toStdString();
    EXPECT_TRUE(art.problem.isEmpty());
    EXPECT_TRUE(art.path->startsWith(dir.filePath("cache/org.listra.Listra/covers/"))) << art.path->toStdString();
    EXPECT_TRUE(art.path->endsWith(".jpg"));
    EXPECT_EQ(bytesOf(*art.path), bytesOf(picture));
    // Taken before the second lookup, so that a rewrite of the cached file would show as a later
    // time.
    const QDateTime written = QFileInfo(*art.path).lastModified();

    EXPECT_EQ(coverArtFor(second, true).path, art.path);
    EXPECT_EQ(QDir(dir.filePath("cache/org.listra.Listra/covers")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QFileInfo(*art.path).lastModified(), written);
}

TEST_F(CoverArtTest, WithoutAPictureOfItsOwnAFileHasTheOneBesideIt)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("album")));
    const QString track = test::makeTone(dir.filePath("album/track.mp3"), 1.0);
    ASSERT_FALSE(track.isEmpty());
    EXPECT_EQ(coverArtFor(track, false).path, std::nullopt);

    ASSERT_TRUE(QFile::copy(picture, dir.filePath("album/Folder.jpg")));
    // The picture is used where it lies: the path is that of the album folder, and no cache folder
    // appears by the end of the test.
    EXPECT_EQ(coverArtFor(track, false).path, QFileInfo(dir.filePath("album/Folder.jpg")).absoluteFilePath());
    // Still JPEG data despite the suffix; the new file wins over Folder.jpg by its name.
    ASSERT_TRUE(QFile::copy(picture, dir.filePath("album/cover.png")));
    EXPECT_EQ(coverArtFor(track, false).path, QFileInfo(dir.filePath("album/cover.png")).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache")));
}

TEST_F(CoverArtTest, APictureOfManyMegabytesIsNeitherCachedNorShown)
{
    // Five megabytes that the file says are a JPEG picture.
    const QString huge = dir.filePath("huge.jpg");
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(hugeFile.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(5 * 1024 * 1024, 'x')), 5 * 1024 * 1024 + 4);
    // Closed first so that all 5,242,884 bytes are on disk when ffmpeg attaches the file.
    hugeFile.close();
    const QString file = dir.filePath("big.mka");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-attach", huge, "-metadata:s:t", "mimetype=image/jpeg",
                                 "-c:a", "flac", file}));
    const CoverArt art = coverArtFor(file, true);
    EXPECT_EQ(art.path, std::nullopt);
    EXPECT_TRUE(art.problem.contains("too large")) << art.problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache/org.listra.Listra/covers")));
}
