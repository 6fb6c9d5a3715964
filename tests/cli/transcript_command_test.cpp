/*
 * Runs the command-line program on files in a temporary directory and checks what a caller sees:
 * the exit code, the JSON array on stdout and the messages on stderr. The fixture gives each test
 * an empty audio file; a test that needs a transcript writes it beside the audio under the same
 * base name.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class TranscriptCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        write(audio, {});
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
    // Initialised from `dir`, so `dir` has to stay declared above it.
    QString audio = dir.filePath(QStringLiteral("Lesson 3.mp3"));
};

TEST_F(TranscriptCommand, PrintsTheCuesWithAnOpenLastLyricsLine)
{
    // The lone byte E9 is é in Latin-1 and not valid UTF-8, so this also covers decoding. The
    // first cue ends at 3.5, where the second starts; the second has nothing after it, so its end
    // is null.
    write(dir.filePath(QStringLiteral("Lesson 3.lrc")), "[ti:Lesson]\n[00:01.25]Bonjour\n[00:03.50]Caf\xe9\n");
    const listra::test::ProgramRun run = cli({QStringLiteral("transcript"), audio});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QJsonArray cues = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(cues.size(), 2) << run.out.toStdString();
    EXPECT_EQ(cues[0].toObject(), (QJsonObject{{QStringLiteral("start"), 1.25}, {QStringLiteral("end"), 3.5},
                                               {QStringLiteral("text"), QStringLiteral("Bonjour")}}));
    EXPECT_EQ(cues[1].toObject(), (QJsonObject{{QStringLiteral("start"), 3.5}, {QStringLiteral("end"), QJsonValue::Null},
                                               {QStringLiteral("text"), QStringLiteral("Caf\u00e9")}}));
}

TEST_F(TranscriptCommand, MissingAndDamagedTranscripts)
{
    listra::test::ProgramRun run = cli({QStringLiteral("transcript"), audio});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("no transcript"))) << run.err.toStdString();

    // A missing argument gives 2, a file that is not there 1.
    EXPECT_EQ(cli({QStringLiteral("transcript")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("transcript"), dir.filePath(QStringLiteral("gone.mp3"))}).exitCode, 1);

    // What could be read goes to stdout, the first bad line to stderr.
    write(dir.filePath(QStringLiteral("Lesson 3.srt")),
          "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\nno time here\n\n3\n00:00:03,000 --> 00:00:04,000\nc\n");
    run = cli({QStringLiteral("transcript"), audio});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out).array().size(), 2) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Lesson 3.srt line 5"))) << run.err.toStdString();
}

} // namespace
