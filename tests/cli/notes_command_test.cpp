/*
 * Runs the notes command of the command-line program on a recording and checks the JSON it prints,
 * the text file it keeps beside the recording, and its exports. The recording is an empty file, so
 * these commands have to work without decoding any sound. Notes live on disk between calls: a test
 * adds or writes them with one step and a later call in the same test reads them back. Bad usage
 * must end with code 2, and a file that is missing or cannot be written with code 1.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class NotesCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(audio);
        // Opening for writing creates the file with no bytes in it; the export test later relies
        // on that size of 0.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above the two
    // paths built from it. The ç makes the name pass through the program's arguments and the notes
    // file as non-ASCII text.
    QString audio = dir.filePath(QStringLiteral("Le\u00e7on 1.mp3"));
    QString notesFile = dir.filePath(QStringLiteral("Le\u00e7on 1.txt"));
};

TEST_F(NotesCommand, AddCreatesTheFileInTimeOrderAndPrintsWhatItHolds)
{
    // Asking for the notes of a recording that has none succeeds with an empty array and must not
    // create the file.
    listra::test::ProgramRun run = cli({QStringLiteral("notes"), audio});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out).array().size(), 0);
    EXPECT_FALSE(QFile::exists(notesFile));

    // Times are cut to whole seconds, not rounded: 83.9 comes back as 83 and stands in the file as
    // 1:23. The quotation marks are kept, while the tab turns into a space.
    ASSERT_EQ(cli({QStringLiteral("notes"), audio, QStringLiteral("--add"), QStringLiteral("83.9"), QStringLiteral("\"quoted\"\ttab")}).exitCode, 0);
    // The option and its two values may also come before the recording. At 10 s this note is
    // earlier than the one already stored, so it has to be put in front of it.
    run = cli({QStringLiteral("notes"), QStringLiteral("--add"), QStringLiteral("10"), QStringLiteral("first"), audio});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray notes = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(notes.size(), 2) << run.out.toStdString();
    EXPECT_EQ(notes[0].toObject()[QStringLiteral("time")].toDouble(), 10.0);
    EXPECT_EQ(notes[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("first"));
    EXPECT_EQ(notes[1].toObject()[QStringLiteral("time")].toDouble(), 83.0);
    EXPECT_EQ(notes[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("\"quoted\" tab"));

    QFile file(notesFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file opens with the recording's path, then has one note a line, with a space before the
    // single-digit minutes.
    EXPECT_EQ(file.readAll(), (audio + QStringLiteral("\n 0:10 first\n 1:23 \"quoted\" tab\n")).toUtf8());
}

TEST_F(NotesCommand, BadUsageAndMissingFiles)
{
    // Each case gives the arguments, the exit code and a piece of text that the message on stderr
    // must contain.
    const struct {
        QStringList arguments;
        int exitCode;
        QString named; // what the message names
    } cases[] = {
        {{QStringLiteral("notes")}, 2, QStringLiteral("missing AUDIO")},
        {{QStringLiteral("notes"), audio, audio}, 2, QStringLiteral("unexpected argument")},
        {{QStringLiteral("notes"), audio, QStringLiteral("--add"), QStringLiteral("5")}, 2, QStringLiteral("--add needs 2 values")},
        {{QStringLiteral("notes"), audio, QStringLiteral("--add"), QStringLiteral("soon"), QStringLiteral("x")}, 2,
         QStringLiteral("--add: 'soon'")},
        {{QStringLiteral("notes"), audio, QStringLiteral("--add"), QStringLiteral("-1"), QStringLiteral("x")}, 2,
         QStringLiteral("--add -1")},
        {{QStringLiteral("notes"), audio, QStringLiteral("--bogus")}, 2, QStringLiteral("'--bogus'")},
        {{QStringLiteral("notes"), dir.filePath(QStringLiteral("missing.mp3"))}, 1, QStringLiteral("missing.mp3")},
    };
    for (const auto &c : cases) {
        const listra::test::ProgramRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        // Messages belong on stderr alone, so that a reader of the JSON on stdout never meets
        // them.
        EXPECT_TRUE(run.out.isEmpty()) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
    }
    // Checked after the loop, so it covers the refused --add calls as well: a rejected note leaves
    // no file behind.
    EXPECT_FALSE(QFile::exists(notesFile));
}

TEST_F(NotesCommand, FailedSaveExitsWithOne)
{
    // A folder where the notes file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(notesFile).fileName()));
    // A folder cannot be written as a file even by root, whom a read-only file would not stop.
    const listra::test::ProgramRun run = cli({QStringLiteral("notes"), audio, QStringLiteral("--add"), QStringLiteral("1"), QStringLiteral("x")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("listra-cli: "))) << run.err.toStdString();
}

} // namespace

namespace {

TEST_F(NotesCommand, ExportsInEachFormatToStdoutOrAFile)
{
    QFile file(notesFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three notes out of order, the one at 0:04 without text. The SRT export gives that one no
    // cue, yet it still ends the cue before it: 2 s to 4 s. The note at 1:02 has none after it and
    // runs the full 5 s, to 1:07.
    file.write((audio + QStringLiteral("\n 1:02 later\n 0:02 first, then\n 0:04\n")).toUtf8());
    file.close();

    listra::test::ProgramRun run = cli({QStringLiteral("notes"), audio, QStringLiteral("--format"), QStringLiteral("srt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // In time order; each cue lasts to the next note (the empty one too) and at most 5 s.
    EXPECT_EQ(run.out, QByteArray("1\n00:00:02,000 --> 00:00:04,000\nfirst, then\n\n"
                                  "2\n00:01:02,000 --> 00:01:07,000\nlater\n\n"));

    const QString out = dir.filePath(QStringLiteral("exported.md"));
    run = cli({QStringLiteral("notes"), audio, QStringLiteral("--format"), QStringLiteral("md"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With -o the export goes to the file and stdout stays empty.
    EXPECT_TRUE(run.out.isEmpty());
    QFile md(out);
    ASSERT_TRUE(md.open(QIODevice::ReadOnly));
    // Unlike SRT, Markdown keeps the note without text. The heading is the recording's file name
    // without its extension.
    EXPECT_EQ(QString::fromUtf8(md.readAll()), QStringLiteral("# Le\u00e7on 1\n\n- 0:02 first, then\n- 0:04\n- 1:02 later\n"));

    // Never over the files the recording is heard and read with; the notes file stays as it was.
    QFile transcript(dir.filePath(QStringLiteral("Le\u00e7on 1.srt")));
    ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
    transcript.close();
    for (const QString &target : {audio, notesFile, transcript.fileName()}) {
        run = cli({QStringLiteral("notes"), audio, QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-o"), target});
        EXPECT_EQ(run.exitCode, 1) << target.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("not exported"))) << run.err.toStdString();
    }
    // The recording and the transcript were both created empty, so a size of 0 shows that the
    // refused exports wrote nothing into them.
    EXPECT_EQ(QFileInfo(audio).size(), 0);
    EXPECT_EQ(QFileInfo(transcript.fileName()).size(), 0);

    // Two usage errors: a format the command does not know, and -o without --format. The message
    // has to name the option, the first item of each list.
    for (const QStringList &bad : {QStringList{QStringLiteral("--format"), QStringLiteral("docx")},
                                   QStringList{QStringLiteral("-o"), out}}) {
        run = cli(QStringList{QStringLiteral("notes"), audio} + bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(bad.constFirst())) << run.err.toStdString();
    }
}

} // namespace
