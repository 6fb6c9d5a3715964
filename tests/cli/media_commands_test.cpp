/*
 * Runs the real listra-cli on small generated files and checks the exit code, the standard output
 * and the error text of its probe, waveform and phrases commands. The fixture gives each test its
 * own temporary folder with a stereo tone and a text file that carries an audio extension. The
 * tests share one pattern for exit codes: 0 for success, 1 when a file cannot be read as audio,
 * and 2 when a required argument is missing.
 */
#include "tests/support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class MediaCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        tone = listra::test::makeTone(dir.filePath("tone.wav"), 3.0, 44100, 2);
        ASSERT_FALSE(tone.isEmpty());
        // The QFile closes at the end of SetUp, which writes its buffer out before any command
        // reads the file.
        QFile text(dir.filePath("notes.mp3"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not audio at all\n");
    }
    QTemporaryDir dir;
    QString tone;
};

TEST_F(MediaCommands, ProbePrintsDurationsAndGoesOnPastFilesThatAreNotAudio)
{
    // The bad file stands between two good ones: its line shows "?" for the duration, the tone
    // after it is still printed, and the exit code is 1 all the same.
    const listra::test::ProgramRun run = cli({"probe", tone, dir.filePath("notes.mp3"), tone});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("3.000\t%1\n?\t%2\n3.000\t%1\n").arg(tone, dir.filePath("notes.mp3")));
    EXPECT_EQ(cli({"probe", tone}).exitCode, 0);
    EXPECT_EQ(cli({"probe"}).exitCode, 2);
}

TEST_F(MediaCommands, WaveformPrintsLevelsAndDrawsTheImage)
{
    const QString png = dir.filePath("wave.png");
    const listra::test::ProgramRun run = cli({"waveform", tone, "--points", "8", "--png", png, "--height", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    // The number of levels may exceed the points asked for, while the image below is exactly one
    // pixel wide per point. Output that is not JSON gives an empty array and fails here.
    EXPECT_GE(json["levels"].toArray().size(), 8);
    EXPECT_TRUE(json["sampleMax"].isDouble());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 20);

    const listra::test::ProgramRun bad = cli({"waveform", dir.filePath("notes.mp3"), "--points", "8"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.startsWith("listra-cli: ")) << bad.err.toStdString();
    // Leaving out --points counts as wrong usage, even with a readable file.
    EXPECT_EQ(cli({"waveform", tone}).exitCode, 2);
}

} // namespace

TEST_F(MediaCommands, PhrasesPrintsEachStretchBetweenPausesAsJson)
{
    // Tone, half a second of silence, tone.
    const QString lesson = dir.filePath("lesson.wav");
    // Input 0 is a tone of 1 s and input 1 is 0.5 s of silence. The filter joins them as 0, 1, 0,
    // which makes 2.5 s with the pause from 1.0 to 1.5.
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", "-f", "lavfi", "-i", "anullsrc=d=0.5",
                                         "-filter_complex", "[0][1][0]concat=n=3:v=0:a=1", "-ac", "1", lesson}));
    const listra::test::ProgramRun run = cli({"phrases", lesson});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray phrases = QJsonDocument::fromJson(run.out).array();
    // Must stop the test on a mismatch, because the lines below index both phrases. The pause
    // itself is not listed, and each edge may be off by 20 ms.
    ASSERT_EQ(phrases.size(), 2) << run.out.toStdString();
    EXPECT_NEAR(phrases[0]["start"].toDouble(), 0.0, 0.02);
    EXPECT_NEAR(phrases[0]["end"].toDouble(), 1.0, 0.02);
    EXPECT_NEAR(phrases[1]["start"].toDouble(), 1.5, 0.02);
    EXPECT_NEAR(phrases[1]["end"].toDouble(), 2.5, 0.02);

    EXPECT_EQ(cli({"phrases", dir.filePath("notes.mp3")}).exitCode, 1);
    EXPECT_EQ(cli({"phrases"}).exitCode, 2);
}
