// Every file Listra writes, written on a disk that has no room left: the old file must stay as
// it was, nothing may be left beside it, and the caller must hear why.
#include "model/appstate.h"
#include "model/atomicfile.h"
#include "model/fileio.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "tests/support/fulldisk.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

using namespace listra;

// A missing file reads as empty and so fails the comparison with the old content.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PlaylistPtr sessionOf(const QString &audioPath)
{
    auto playlist = std::make_shared<Playlist>();
    auto entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(audioPath));
    entry->setZeros({1.5, 2.5});
    playlist->setItems({entry});
    playlist->setCurrentEntry(entry);
    return playlist;
}

TEST(FullDisk, EveryWriterKeepsTheOldFileAndSaysWhy)
{
    test::FullDisk disk;
    ASSERT_TRUE(disk.isValid());
    const PlaylistPtr session = sessionOf(disk.filePath("a.mp3"));
    TextNoteSet notes(QUrl::fromLocalFile(disk.filePath("a.mp3")));
    notes.addNote(9, QStringLiteral("x"));

    // The write functions refer to the test's local objects and run twice, once on the full disk
    // and once after it is drained.
    struct Writer {
        const char *name;
        QString file;
        std::function<Status()> write;
    };
    const std::vector<Writer> writers = {
        {"whole file", disk.filePath("plain.bin"), [&] { return writeWholeFileAtomically(disk.filePath("plain.bin"), "new"); }},
        {"session", disk.filePath("old.listra"), [&] { return session->save(disk.filePath("old.listra")); }},
        {"state file", disk.filePath("state.plist"),
         [&] { return saveAppState(AppState(12, QUrl::fromLocalFile(disk.filePath("old.listra")), *session), disk.filePath("state.plist")); }},
        {"notes", disk.filePath("a.txt"), [&] { return notes.save(); }},
        {"streamed", disk.filePath("out.wav"), [&] {
             AtomicFile file(disk.filePath("out.wav"));
             Status status = file.open();
             // Stops at the first failed write and passes that status on. commit() is reached only
             // when all 100,000 bytes were accepted.
             for (int i = 0; status && i < 100; ++i)
                 status = file.write(QByteArray(1000, 'w'));
             return status ? file.commit() : status;
         }},
    };
    // Differs from what each writer produces, so an unchanged file can be told from a rewritten
    // one. It is also not a valid note line, which matters for the backup below.
    const QByteArray old = QByteArrayLiteral("the previous content, which a failed write must leave\n");
    for (const Writer &writer : writers) {
        ASSERT_TRUE(writeWholeFileAtomically(writer.file, old)) << writer.name;
    }
    // Taken once all target files exist, so any later difference is a file left behind by a failed
    // write.
    const QStringList before = disk.entries();

    disk.fill();
    // The reason depends on how the disk is made full: ENOSPC on tmpfs, otherwise EFBIG.
    // strerror() supplies the platform's own wording.
    const QString reason = QString::fromLocal8Bit(std::strerror(disk.isTmpfs() ? ENOSPC : EFBIG));
    for (const Writer &writer : writers) {
        // Adds the writer's name to each failure in this round.
        SCOPED_TRACE(writer.name);
        const Status status = writer.write();
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.errorMessage().contains(reason)) << status.errorMessage().toStdString();
        EXPECT_EQ(readBytes(writer.file), old);
        EXPECT_EQ(disk.entries().join(u' '), before.join(u' '));
    }
    // A failed save must leave the notes marked as altered, or the unsaved change would no longer
    // be noticed.
    EXPECT_TRUE(notes.isAltered());
    // The message has to name the target file as well as the reason.
    EXPECT_TRUE(notes.save().errorMessage().contains(disk.filePath("a.txt")));

    // With room again the same writes go through; the old notes file's line that is no note
    // is kept beside it.
    disk.drain();
    for (const Writer &writer : writers) {
        EXPECT_TRUE(writer.write().ok()) << writer.name;
        EXPECT_NE(readBytes(writer.file), old) << writer.name;
    }
    EXPECT_EQ(readBytes(notes.backupPath()), old);
    // The backup is the one extra entry allowed. It is appended at the end, so the list is sorted
    // again before the names are compared as one text.
    QStringList withBackup = before;
    withBackup << QStringLiteral("a.txt.bak");
    withBackup.sort();
    EXPECT_EQ(disk.entries().join(u' '), withBackup.join(u' '));
}

} // namespace
