// listra-cli's writing commands on a disk without room: exit 1 with the reason, the old file
// whole, nothing left behind.
#include "model/fileio.h"
#include "tests/support/fulldisk.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A file that cannot be opened reads as empty, just like an empty one. That is why the test
// asserts that the old contents are not empty before it compares them later.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CliOnAFullDisk, WritingCommandsFailWithTheReasonAndKeepTheOldFile)
{
    listra::test::FullDisk disk;
    // Holds the inputs, so that only the files the commands write depend on room on the full disk.
    QTemporaryDir outside;
    ASSERT_TRUE(disk.isValid() && outside.isValid());
    const QString tone = listra::test::makeTone(outside.filePath("tone.wav"), 20.0, 44100, 2);
    ASSERT_FALSE(tone.isEmpty());
    const QString json = outside.filePath("small.json");
    ASSERT_TRUE(listra::writeWholeFileAtomically(json, R"({"playlist": [], "currentTime": 0})"));

    // A session and a notes file that hold something, written while there is room.
    const QString session = disk.filePath("old.listra");
    const QString audio = disk.filePath("a.mp3");
    const QString notes = disk.filePath("a.txt");
    ASSERT_EQ(listra::test::runProgram(LISTRA_CLI, {"import", json, session}).exitCode, 0);
    // The notes command is given an audio path but writes a.txt beside it, so plain text is enough
    // here.
    ASSERT_TRUE(listra::writeWholeFileAtomically(audio, "not played here"));
    ASSERT_EQ(listra::test::runProgram(LISTRA_CLI, {"notes", audio, "--add", "1", "kept"}).exitCode, 0);
    const QByteArray oldSession = readBytes(session);
    const QByteArray oldNotes = readBytes(notes);
    ASSERT_FALSE(oldSession.isEmpty());
    ASSERT_FALSE(oldNotes.isEmpty());
    // Taken before the failing commands, so a temporary file or a partial out.wav left by one of
    // them shows up as a difference at the end.
    const QStringList before = disk.entries();

    struct Command {
        const char *name;
        QStringList arguments;
        // The path the error message must name. The first two commands would replace a file that
        // exists; the last two would create a new one.
        QString file;
    };
    const Command commands[] = {
        {"import", {"import", json, session}, session},
        {"notes --add", {"notes", audio, "--add", "9", "x"}, notes},
        {"render", {"render", tone, "--rate", "1", "-o", disk.filePath("out.wav")}, disk.filePath("out.wav")},
        {"waveform --png", {"waveform", tone, "--points", "64", "--png", disk.filePath("wave.png")}, disk.filePath("wave.png")},
    };
    disk.fill();
    // The expected errno depends on how the disk is limited: ENOSPC when a tmpfs has no space
    // left, EFBIG when a file would grow past the allowed size.
    const QString reason = QString::fromLocal8Bit(std::strerror(disk.isTmpfs() ? ENOSPC : EFBIG));
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        const listra::test::ProgramRun run = listra::test::runProgram(LISTRA_CLI, command.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
        // Together with the newline count below, this pins the message to a single line that names
        // the file once, so an error reported at two levels fails the test.
        EXPECT_EQ(run.err.count(command.file), 1) << run.err.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    // These run after all four commands, so they also catch damage done by a command to a file
    // that was not its own target.
    EXPECT_EQ(readBytes(session), oldSession);
    EXPECT_EQ(readBytes(notes), oldNotes);
    EXPECT_EQ(disk.entries().join(u' '), before.join(u' '));
}

} // namespace
