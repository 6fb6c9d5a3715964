#include "model/applocations.h"
#include "model/atomicfile.h"
#include "model/fileio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using listra::AtomicFile;

// A hidden file as a write killed before its rename leaves it, last touched `age` seconds ago.
void leave(const QString &path, qint64 age)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half a session");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

// The hidden files of folder, sorted, as one text.
std::string hiddenFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names.join(u' ').toStdString();
}

TEST(AtomicFile, AWriteRemovesWhatKilledWritesOfItsFileLeft)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Lesson.txt");
    leave(dir.filePath(".Lesson.txt.0k3j5h2g9f8d1"), 120);  // killed a while ago: goes
    leave(dir.filePath(".Lesson.txt.a1b2c3d4e5"), 120);     // an earlier, shorter name: goes
    leave(dir.filePath(".Lesson.txt.00000000000z1"), 5);    // touched just now: stays
    leave(dir.filePath(".Lesson.txt.swp"), 120);            // an editor's, not ours: stays
    leave(dir.filePath(".Other.txt.0k3j5h2g9f8d1"), 120);   // another file's: stays
    // One being written right now by another writer keeps its lock, however old it looks.
    AtomicFile other(target);
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.write("other"));
    const QStringList left = {".Lesson.txt.0k3j5h2g9f8d1", ".Lesson.txt.a1b2c3d4e5", ".Lesson.txt.00000000000z1",
                              ".Lesson.txt.swp", ".Other.txt.0k3j5h2g9f8d1"};
    QString busy;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral(".Lesson.txt.*")}, QDir::Files | QDir::Hidden)) {
        if (!left.contains(name))
            busy = name;
    }
    ASSERT_FALSE(busy.isEmpty());
    QFile busyFile(dir.filePath(busy));
    ASSERT_TRUE(busyFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(busyFile.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));

    ASSERT_TRUE(listra::writeWholeFileAtomically(target, "mine"));
    QStringList kept = {".Lesson.txt.00000000000z1", ".Lesson.txt.swp", ".Other.txt.0k3j5h2g9f8d1", busy};
    kept.sort();
    EXPECT_EQ(hiddenFiles(dir.path()), kept.join(u' ').toStdString());
    ASSERT_TRUE(other.commit());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "other");
}

TEST(AtomicFile, TheStartRemovesWhatKilledWritesOfTheStateAndRecoveryFilesLeft)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = QFileInfo(listra::stateFilePath()).absolutePath();
    leave(folder + "/.state.plist.0k3j5h2g9f8d1", 120);
    leave(folder + "/.recovery.listra.0k3j5h2g9f8d1", 120);
    leave(folder + "/.recovery-12.listra.0k3j5h2g9f8d1", 120);
    leave(folder + "/.notes.txt.0k3j5h2g9f8d1", 120);
    EXPECT_EQ(listra::removeStaleNewFilesOfOwnFiles(), 3);
    EXPECT_EQ(hiddenFiles(folder), ".notes.txt.0k3j5h2g9f8d1");
}

} // namespace
